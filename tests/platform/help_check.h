// The stand-ins' -h and --help, checked the same way for each program.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/child_process.h"

namespace platformtest {

// Both options print `text` on standard output with status 0; a standard
// output that takes nothing (/dev/full) gives one line on standard error and
// status 1.  An earlier output file named `output` stays as it was.
inline void expect_help(const std::string& program, const std::string& name,
                        const std::string& text, const std::string& output) {
    ScratchDir dir;
    write_file(dir / output, "an earlier run's");
    for (const char* option : {"-h", "--help"}) {
        SCOPED_TRACE(option);
        const Outcome run = run_in(dir.path(), program, {option});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, text);
        EXPECT_EQ(run.err, "");
    }
    const Outcome full =
        run_in(dir.path(), "/bin/sh", {"-c", "exec \"$0\" --help > /dev/full", program});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, name + ": cannot write the help text: No space left on device\n");
    EXPECT_EQ(read_file(dir / output), "an earlier run's");
}

}  // namespace platformtest
