# The run_fuzzers target: cmake -DFUZZERS=PROGRAM,PROGRAM... -DSOURCE_DIR=fuzz
#   -DWORK_DIR=DIR -P run_fuzzers.cmake
#
# For each program: replay the committed inputs in SOURCE_DIR/regressions/
# <name>/, then fuzz for $FUZZ_SECONDS seconds (default 60) on a copy of
# SOURCE_DIR/corpus/<name>/ in WORK_DIR/<name>/, where new inputs, findings
# and the log stay; the repository is never written.  Prints one line per
# program and fails when any of them found a fault.
cmake_minimum_required(VERSION 3.16)

set(seconds 60)
if(DEFINED ENV{FUZZ_SECONDS} AND NOT "$ENV{FUZZ_SECONDS}" STREQUAL "")
  set(seconds "$ENV{FUZZ_SECONDS}")
endif()
if(NOT seconds MATCHES "^[0-9]+$" OR seconds EQUAL 0)
  message(FATAL_ERROR "FUZZ_SECONDS must be a whole number of seconds above 0, not '${seconds}'")
endif()

# The surface writer keeps every name it makes until exit, so an input that
# writes a surface allocates more than it frees by design: the engine's
# leak check after each such input would stop on it (and is slow).  The
# sanitizer's leak check at exit still runs and sees any memory that is
# really lost.  Ten seconds is far beyond what any one input needs.
set(common_options -timeout=10 -rss_limit_mb=2048 -detect_leaks=0)

string(REPLACE "," ";" fuzzers "${FUZZERS}")
set(failed "")
set(summaries "")
foreach(program IN LISTS fuzzers)
  get_filename_component(name "${program}" NAME)
  set(work "${WORK_DIR}/${name}")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}/corpus" "${work}/artifacts")

  file(GLOB regressions "${SOURCE_DIR}/regressions/${name}/*")
  list(LENGTH regressions regression_count)
  if(regression_count GREATER 0)
    execute_process(
      COMMAND "${program}" ${common_options} -artifact_prefix=${work}/artifacts/ ${regressions}
      RESULT_VARIABLE status
      OUTPUT_FILE "${work}/regressions.log" ERROR_FILE "${work}/regressions.log"
      TIMEOUT 600)
    if(NOT status EQUAL 0)
      file(READ "${work}/regressions.log" log)
      message("${log}")
      set(line "${name}: FAILED on a committed regression input (status ${status}), log ${work}/regressions.log")
      message("${line}")
      list(APPEND summaries "${line}")
      list(APPEND failed "${name}")
      continue()
    endif()
  endif()

  file(GLOB seeds "${SOURCE_DIR}/corpus/${name}/*")
  list(LENGTH seeds seed_count)
  if(seed_count GREATER 0)
    file(COPY ${seeds} DESTINATION "${work}/corpus")
  endif()
  message("${name}: ${regression_count} regression inputs replayed; fuzzing for ${seconds} s from ${seed_count} seeds")
  math(EXPR watchdog "${seconds} + 300")
  execute_process(
    COMMAND "${program}" ${common_options} -max_total_time=${seconds} -print_final_stats=1
            -artifact_prefix=${work}/artifacts/ "${work}/corpus"
    RESULT_VARIABLE status
    OUTPUT_FILE "${work}/fuzz.log" ERROR_FILE "${work}/fuzz.log"
    TIMEOUT ${watchdog})
  file(READ "${work}/fuzz.log" log)

  set(runs "?")
  set(coverage "?")
  set(peak "?")
  if(log MATCHES "stat::number_of_executed_units: +([0-9]+)")
    set(runs "${CMAKE_MATCH_1}")
  endif()
  if(log MATCHES "stat::peak_rss_mb: +([0-9]+)")
    set(peak "${CMAKE_MATCH_1}")
  endif()
  string(REGEX MATCHALL "cov: [0-9]+" coverage_marks "${log}")
  if(coverage_marks)
    list(GET coverage_marks -1 last_mark)
    string(REPLACE "cov: " "" coverage "${last_mark}")
  endif()
  file(GLOB corpus_now "${work}/corpus/*")
  list(LENGTH corpus_now corpus_count)
  file(GLOB findings "${work}/artifacts/*")

  if(status EQUAL 0 AND NOT findings)
    set(line "${name}: ok, ${runs} inputs in ${seconds} s, coverage ${coverage}, corpus ${corpus_count}, peak ${peak} MiB")
  else()
    # The log's tail holds the fault and the engine's report of it.
    string(LENGTH "${log}" log_length)
    if(log_length GREATER 20000)
      math(EXPR tail_start "${log_length} - 20000")
      string(SUBSTRING "${log}" ${tail_start} -1 log)
    endif()
    message("${log}")
    string(REPLACE ";" " " findings_text "${findings}")
    set(line "${name}: FAILED (status ${status}) after ${runs} inputs, input ${findings_text}, log ${work}/fuzz.log")
    list(APPEND failed "${name}")
  endif()
  message("${line}")
  list(APPEND summaries "${line}")
endforeach()

message("")
foreach(line IN LISTS summaries)
  message("${line}")
endforeach()
if(failed)
  message(FATAL_ERROR "Fuzzing found faults in: ${failed}.  Keep each input in fuzz/regressions/<target>/ once its fault is mended.")
endif()
