// Fuzz target: every public operation of the library, called in the order
// and with the arguments an input spells out (the byte code is described
// in writer_calls.h).  The setters receive any value, zero and negative
// resolutions, out-of-range format codes and the null stream included; the
// writers receive any doubles, NaN, infinities, -0 and huge values
// included, and polygons and patches of up to a few hundred corners.
//
// What must hold for every input:
// - a call returns normally, unless it is one of the calls that end the run
//   (a patch of other than three corners in a format whose patch is a
//   triangle, a torus mesh whose axis is shorter than 1e-8); those are
//   recognised here by the same rules before the call, and run in a child
//   process instead, which must end with status 1 and exactly its message
//   on the right streams;
// - every byte written, on the captured stream or on standard output, is
//   printable ASCII, a blank or a newline;
// - the format none, and every code the library does not know, writes
//   nothing, and the vector, matrix and surface-point operations never
//   write on the stream.
//
// Each input starts from the same context (capture stream, POV-Ray 1.0, no
// surface name, resolution 1 by 1), except for the surface counter, which
// the library never resets.  Resolutions stay at most 16 and the patches of
// one input are budgeted, so an input runs in milliseconds; the surface
// writer keeps every name it makes until exit, so an input makes only a few.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "printable.h"
#include "scenelib/formats/format.h"
#include "scenelib/internal/shapes.h"
#include "scenelib/scenelib.h"
#include "support/memory_stream.h"
#include "writer_calls.h"

using scenelib::Light;
using scenelib::Mat4;
using scenelib::SceneFormat;
using scenelib::Vec4;
using namespace writer_calls;

namespace {

constexpr int max_calls = 200;
constexpr int max_surfaces = 4;
constexpr long patch_budget = 4000;

const char* const op_names[op_count] = {
    "set_output_stream",
    "set_surface_name",
    "set_output_format",
    "set_mesh_resolution",
    "write_viewpoint",
    "write_light",
    "write_background",
    "write_surface",
    "write_polygon",
    "write_patch",
    "write_cone",
    "write_cone_mesh",
    "write_box",
    "write_sphere",
    "write_sphere_mesh",
    "write_torus",
    "write_torus_mesh",
    "torus_point",
    "superquadric point and normal",
    "write_superquadric",
    "vector and matrix operations",
};

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    double real() {
        const std::uint8_t tag = byte();
        return fuzzreals::decode_real(tag, special_reals(), [this] { return byte(); });
    }
    // A braced list reads its four reals in order: x, y, z, w.
    Vec4 vector() { return Vec4{real(), real(), real(), real()}; }
    std::int16_t short_value() {
        const std::uint8_t tag = byte();
        if (tag < 0xF0) return static_cast<std::int16_t>(tag - 0x40);
        if (tag < 0xFF) return special_shorts[tag - 0xF0];
        const unsigned low = byte();
        const unsigned high = byte();
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
    }
    // Any 32-bit value: a short, or four raw bytes after a zero selector.
    std::int32_t int_value() {
        if (byte() % 4 != 0) return short_value();
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= std::uint32_t{byte()} << (8 * i);
        return static_cast<std::int32_t>(bits);
    }
    int count() {
        const std::uint8_t tag = byte();
        if (tag < 0xC0) return tag % 16 - 2;
        if (tag < 0xF0) return (tag - 0xC0) * 10 + byte() % 10;
        return special_counts[tag % 8];
    }
    // n corners by one of the four modes of writer_calls.h.
    std::vector<Vec4> corners(int n) {
        std::vector<Vec4> out(static_cast<std::size_t>(n > 0 ? n : 0));
        const int mode = byte() % 4;
        switch (n == largest_count ? 1 : mode) {
        case 0:
            for (Vec4& v : out) v = vector();
            break;
        case 1: {
            Vec4 centre = vector();
            double radius = real();
            int repeat = byte() % 8;
            if (n == largest_count) {
                // Corners that all fall together would make the repeat
                // pass quadratic; the unit circle keeps them apart.
                centre = Vec4{0, 0, 0, 1};
                radius = 1.0;
                repeat = 0;
            }
            for (std::size_t i = 0; i < out.size(); ++i) {
                if (repeat > 0 && i > 0 && i % static_cast<std::size_t>(repeat) == 0) {
                    out[i] = out[i - 1];
                    continue;
                }
                const double a =
                    6.283185307179586 * static_cast<double>(i) / static_cast<double>(out.size());
                out[i] = Vec4{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a),
                              centre.z, 1.0};
            }
            break;
        }
        case 2: {
            const Vec4 only = vector();
            for (Vec4& v : out) v = only;
            break;
        }
        default: {
            std::vector<Vec4> cycle(byte() % 8 + 1u);
            for (Vec4& v : cycle) v = vector();
            for (std::size_t i = 0; i < out.size(); ++i) out[i] = cycle[i % cycle.size()];
            break;
        }
        }
        return out;
    }
    Mat4 matrix() {
        Mat4 m;
        for (auto& row : m.m)
            for (double& e : row) e = real();
        return m;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

[[noreturn]] void finding(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "writer_calls_fuzzer: %s: %s\n", where.c_str(), what.c_str());
    std::abort();
}

[[noreturn]] void finding(int call, Op op, const std::string& what) {
    finding("call " + std::to_string(call) + " (" + op_names[op] + ")", what);
}

// What the context must hold after the setters called so far, by the
// setters' own rules.
struct Expected {
    bool stream_is_stdout = false;
    std::int16_t format = 2;
    std::int16_t mesh_u = 1;
    std::int16_t mesh_v = 1;

    // A code the library's table of formats does not know writes as none.
    SceneFormat active() const {
        return code_unknown() ? SceneFormat::none : static_cast<SceneFormat>(format);
    }
    bool code_unknown() const { return known_format() == nullptr; }
    const scenelib::Format* known_format() const { return scenelib::find_format(format); }
};

// Standard output goes to a scratch file for the whole run, so that what
// the library writes with a null stream, and mat_print's listing, can be
// checked like the capture.
bool stdout_redirected = false;

void redirect_stdout() {
    std::FILE* scratch = std::tmpfile();
    if (scratch == nullptr || dup2(fileno(scratch), STDOUT_FILENO) < 0) {
        std::perror("writer_calls_fuzzer: cannot redirect standard output");
        std::abort();
    }
    stdout_redirected = true;
}

std::string read_file(int fd) {
    std::string text;
    struct stat info;
    if (fstat(fd, &info) != 0) return text;
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = pread(fd, &text[done], text.size() - done, static_cast<off_t>(done));
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    text.resize(done);
    return text;
}

std::string stdout_text() {
    std::fflush(stdout);
    return read_file(STDOUT_FILENO);
}

void clear_stdout() {
    std::fflush(stdout);
    if (ftruncate(STDOUT_FILENO, 0) != 0 || lseek(STDOUT_FILENO, 0, SEEK_SET) != 0) {
        std::perror("writer_calls_fuzzer: cannot clear standard output");
        std::abort();
    }
}

// The offset of the first byte that is neither printable ASCII, a blank
// nor a newline, or npos.  text[size] must be a NUL, as a memory stream and
// a std::string keep it; strspn does the scan outside the instrumented code,
// which would otherwise trace a comparison for every byte.
std::size_t first_unprintable(const char* text, std::size_t size) {
    static const std::string allowed = [] {
        std::string set = "\n";
        for (char c = 0x20; c < 0x7f; ++c) set += c;
        return set;
    }();
    const std::size_t good = std::strspn(text, allowed.c_str());
    return good < size ? good : std::string::npos;
}

// The text in quotes for a message, shortened, its bytes that are not
// printable and its backslashes as \xNN.
std::string quoted(const std::string& text) {
    constexpr std::size_t shown = 400;
    return "\"" + standin::printable(std::string_view(text).substr(0, shown), "\\") +
           (text.size() > shown ? "\"..." : "\"");
}

// What a child reports when its call returned instead of ending the run.
constexpr int returned_normally = 42;

// Registered last in the child, this runs first at exit, with the status
// the library asked for: the fuzzing engine's own exit handler would
// report any exit from a fuzz target as a fault, and the sanitizers' would
// check the child for leaks.
void leave_with_status(int status, void*) {
    std::fflush(nullptr);
    _exit(status);
}

// A fork costs milliseconds next to the microseconds of a call, and the
// engine soon finds the ending calls everywhere.  So each kind of ending
// (call, format, stream, and the length of the message, which tells the
// counts of one, two or three digits and their signs apart) is checked in
// a child only its first few times; after that the call is recognised and
// skipped, as the run would have ended there anyway.
bool worth_a_child(Op op, const Expected& context, const std::string& message) {
    static std::map<std::string, int> seen;
    const std::string kind =
        std::to_string(op) + " " + std::to_string(static_cast<int>(context.active())) + " " +
        std::to_string(context.stream_is_stdout) + " " + std::to_string(message.size());
    return ++seen[kind] <= 4;
}

// Runs a call that must end the run in a child process and checks that it
// ends with status 1, stream_message on the library's stream and
// stderr_message on standard error, and nothing else on either.
void expect_exit(int call, Op op, const Expected& context, const std::function<void()>& body,
                 const std::string& stream_message, const std::string& stderr_message) {
    if (!worth_a_child(op, context, stream_message + stderr_message)) return;
    std::FILE* stream = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    if (stream == nullptr || errors == nullptr) finding(call, op, "cannot make scratch files");
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) finding(call, op, "cannot fork");
    if (pid == 0) {
        dup2(fileno(errors), STDERR_FILENO);
        if (context.stream_is_stdout) {
            dup2(fileno(stream), STDOUT_FILENO);
        } else {
            std::freopen("/dev/null", "w", stdout);
            scenelib::set_output_stream(stream);
        }
        on_exit(leave_with_status, nullptr);
        body();
        std::fflush(nullptr);
        _exit(returned_normally);
    }
    // The engine's timer interrupts waiting now and then.
    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0) {
        if (errno != EINTR) finding(call, op, "cannot wait for the child");
    }
    const std::string stream_text = read_file(fileno(stream));
    const std::string stderr_text = read_file(fileno(errors));
    std::fclose(stream);
    std::fclose(errors);
    if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 1 || stream_text != stream_message ||
        stderr_text != stderr_message) {
        std::string what = "expected the run to end with status 1, ";
        what += WIFEXITED(wait_status) ? "got status " + std::to_string(WEXITSTATUS(wait_status))
                                       : "got signal " + std::to_string(WTERMSIG(wait_status));
        what += "; stream " + quoted(stream_text) + " (expected " + quoted(stream_message) + ")";
        what += "; standard error " + quoted(stderr_text) + " (expected " + quoted(stderr_message) +
                ")";
        finding(call, op, what);
    }
}

// The message write_patch ends the run with, or empty when it goes on: a
// format with a patch of its own that is only a triangle says so in its
// description.
std::string patch_failure(const Expected& context, int count) {
    const scenelib::Format* format = context.known_format();
    if (count == 3 || format == nullptr || !format->has(scenelib::native::patch) ||
        format->patch_count_failure() == nullptr)
        return "";
    char message[160];
    std::snprintf(message, sizeof message, format->patch_count_failure(), count);
    return message;
}

// Bit for bit, so that NaN equals itself and -0 differs from 0.
bool same(const Vec4& a, const Vec4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The torus mesh ends the run when its axis normalises from a length
// below 1e-8 (a NaN length goes on).
bool bad_torus_axis(const Vec4& normal) {
    Vec4 copy = normal;
    return scenelib::vec_normalize(&copy) < 1e-8;
}

const char* const matrix_titles[4] = {"", "m", "frame ", "to_world"};

char surface_name[32];

void run(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    Expected context;
    // The stream the library writes on.
    scenetest::MemoryStream capture;
    scenelib::set_output_stream(capture.get());
    scenelib::set_output_format(SceneFormat::povray1);
    scenelib::set_surface_name(nullptr);
    scenelib::set_mesh_resolution(1, 1);
    bool stdout_used = false;
    int surfaces = 0;
    long patches_left = patch_budget;

    // A mesh call runs only while the input's patch budget lasts.
    auto afford = [&](long patches) {
        if (patches > patches_left) return false;
        patches_left -= patches;
        return true;
    };

    for (int call = 0; call < max_calls && !in.empty(); ++call) {
        const Op op = static_cast<Op>(in.byte() % op_count);
        const long u = context.mesh_u, v = context.mesh_v;
        // Whether the call may write on the stream in an active format: the
        // arithmetic never does, and a setter's own text is none.
        bool writer = op >= op_viewpoint && op <= op_superquadric && op != op_torus_point &&
                      op != op_superquadric_math;
        const std::size_t before = capture.size();
        if (context.stream_is_stdout) stdout_used = true;

        switch (op) {
        case op_set_stream:
            context.stream_is_stdout = in.byte() % 4 == 0;
            scenelib::set_output_stream(context.stream_is_stdout ? nullptr : capture.get());
            break;
        case op_set_surface_name: {
            const std::uint8_t n = in.byte();
            if (n == 0) {
                scenelib::set_surface_name(nullptr);
                break;
            }
            const int length = n % 24;
            for (int i = 0; i < length; ++i)
                surface_name[i] = static_cast<char>(0x20 + in.byte() % 95);
            surface_name[length] = '\0';
            scenelib::set_surface_name(surface_name);
            break;
        }
        case op_set_format: {
            const std::uint8_t b = in.byte();
            const int pick = b & 0x0F;
            std::int16_t code = pick < 15 ? format_codes[pick] : in.short_value();
            // A binary format (glb, the mesh files) or OBJ, which keeps its
            // scene as they do, refuses what it cannot store, which ends a
            // run of the module-wide functions; this target does not model
            // those ends, and scene_writer_fuzzer drives them through the
            // writer object.  Such a pick writes nothing instead.
            const char* name = scenelib::format_name(static_cast<SceneFormat>(code));
            if (!scenelib::format_writes_text(static_cast<SceneFormat>(code)) ||
                (name != nullptr && std::strcmp(name, "obj") == 0))
                code = static_cast<std::int16_t>(SceneFormat::none);
            if (b & 0x10)
                scenelib::set_output_format(static_cast<SceneFormat>(code));
            else
                scenelib::set_output_format(code);
            context.format = code;
            break;
        }
        case op_set_resolution: {
            const std::int16_t new_u = resolution_value(in.byte());
            const std::int16_t new_v = resolution_value(in.byte());
            scenelib::set_mesh_resolution(new_u, new_v);
            if (new_u > 0 && new_v > 0) {
                context.mesh_u = new_u;
                context.mesh_v = new_v;
            }
            break;
        }
        case op_viewpoint: {
            const Vec4 from = in.vector(), at = in.vector();
            Vec4 up = in.vector();
            const double angle = in.real(), aspect = in.real(), hither = in.real();
            const std::int16_t x_res = in.short_value(), y_res = in.short_value();
            const Vec4 given = up;
            scenelib::write_viewpoint(&from, &at, &up, angle, aspect, hither, x_res, y_res);
            const SceneFormat f = context.active();
            if (f != SceneFormat::povray1 && f != SceneFormat::povray2 && !same(up, given))
                finding(call, op, "changed up outside the POV-Ray formats");
            break;
        }
        case op_light: {
            const Vec4 v4 = in.vector();
            const Light light{v4.x, v4.y, v4.z, v4.w};
            scenelib::write_light(&light);
            break;
        }
        case op_background: {
            const Vec4 colour = in.vector();
            scenelib::write_background(&colour);
            break;
        }
        case op_surface: {
            const Vec4 colour = in.vector();
            double k[7];
            for (double& x : k) x = in.real();
            if (++surfaces > max_surfaces) break;
            scenelib::write_surface(&colour, k[0], k[1], k[2], k[3], k[4], k[5], k[6]);
            break;
        }
        case op_polygon: {
            const int n = in.count();
            const std::vector<Vec4> corners = in.corners(n);
            if (afford(n / 10))
                scenelib::write_polygon(static_cast<std::int16_t>(n), corners.data());
            break;
        }
        case op_patch: {
            const int n = in.count();
            const std::vector<Vec4> corners = in.corners(n);
            const std::vector<Vec4> normals = in.corners(n);
            const std::string failure = patch_failure(context, n);
            if (failure.empty() && !afford(n / 10)) break;
            auto body = [&] {
                scenelib::write_patch(static_cast<std::int16_t>(n), corners.data(), normals.data());
            };
            if (failure.empty())
                body();
            else
                expect_exit(call, op, context, body, failure, failure);
            break;
        }
        case op_cone: {
            Vec4 base = in.vector(), apex = in.vector();
            const std::int16_t approximate = in.short_value();
            if (!afford(4 * u)) break;
            const Vec4 given_base = base, given_apex = apex;
            scenelib::write_cone(&base, &apex, approximate);
            // Only the POV-Ray 1.0 statement exchanges the records, and
            // only when the apex is the narrower end.
            const bool exchange = approximate == 0 && !context.code_unknown() &&
                                  context.active() == SceneFormat::povray1 &&
                                  given_apex.w < given_base.w;
            if (exchange ? !(same(base, given_apex) && same(apex, given_base))
                         : !(same(base, given_base) && same(apex, given_apex)))
                finding(call, op,
                        exchange ? "did not exchange base and apex" : "changed base or apex");
            break;
        }
        case op_cone_mesh: {
            const Vec4 base = in.vector(), apex = in.vector();
            if (afford(4 * u)) scenelib::write_cone_mesh(&base, &apex);
            break;
        }
        case op_box: {
            const Vec4 a = in.vector(), b = in.vector();
            scenelib::write_box(&a, &b);
            break;
        }
        case op_sphere: {
            const Vec4 sphere = in.vector();
            const std::int16_t approximate = in.short_value();
            if (afford(12 * u * v)) scenelib::write_sphere(&sphere, approximate);
            break;
        }
        case op_sphere_mesh: {
            const Vec4 sphere = in.vector();
            if (afford(12 * u * v)) scenelib::write_sphere_mesh(&sphere);
            break;
        }
        case op_torus:
        case op_torus_mesh: {
            const Vec4 centre = in.vector();
            Vec4 normal = in.vector();
            const double major = in.real(), minor = in.real();
            const std::int16_t approximate = op == op_torus ? in.short_value() : 1;
            // The mesh serves every format without a torus of its own,
            // the format none included; unknown codes write nothing.
            const scenelib::Format* format = context.known_format();
            const bool mesh =
                approximate != 0 || (format != nullptr && !format->has(scenelib::native::torus));
            auto body = [&] {
                if (op == op_torus)
                    scenelib::write_torus(&centre, &normal, major, minor, approximate);
                else
                    scenelib::write_torus_mesh(&centre, &normal, major, minor);
            };
            if (mesh && bad_torus_axis(normal)) {
                expect_exit(call, op, context, body, "", "Bad torus normal\n");
                break;
            }
            if (!afford(2 * u * v)) break;
            // The mesh leaves the caller's axis unit, as vec_normalize
            // makes it; the native statements leave it alone.
            Vec4 expected = normal;
            if (mesh) scenelib::vec_normalize(&expected);
            body();
            if (!same(normal, expected))
                finding(call, op, mesh ? "left the axis other than unit" : "changed the axis");
            break;
        }
        case op_torus_point: {
            Mat4 frame;
            if (in.byte() % 2 == 0) {
                frame = in.matrix();
            } else {
                Mat4 to_local;
                const Vec4 origin = in.vector();
                Vec4 dir = in.vector();
                scenelib::vec_normalize(&dir);
                scenelib::mat_direction_frame(&to_local, &frame, &origin, &dir);
            }
            const double a = in.real(), b = in.real(), major = in.real(), minor = in.real();
            Vec4 position{0, 0, 0, 0}, normal{0, 0, 0, 0};
            scenelib::torus_point(&frame, a, b, major, minor, &position, &normal);
            break;
        }
        case op_superquadric_math: {
            double k[7];
            for (double& x : k) x = in.real();
            Vec4 point{0, 0, 0, 0}, normal{0, 0, 0, 0};
            scenelib::superquadric_point(k[0], k[1], k[2], k[3], k[4], k[5], k[6], &point);
            scenelib::superquadric_normal(k[0], k[1], k[2], k[3], k[4], k[5], k[6], &normal);
            static_cast<void>(scenelib::signed_power(k[5], k[3]));
            break;
        }
        case op_superquadric: {
            const Vec4 centre = in.vector();
            double k[5];
            for (double& x : k) x = in.real();
            if (afford(4 * u * (8 * v - 2)))
                scenelib::write_superquadric(&centre, k[0], k[1], k[2], k[3], k[4]);
            break;
        }
        case op_vector_math: {
            Vec4 a = in.vector();
            Mat4 m, n;
            switch (in.byte() % 11) {
            case 0:
                scenelib::vec_normalize(&a);
                break;
            case 1:
                scenelib::mat_zero(&m);
                scenelib::mat_identity(&n);
                break;
            case 2:
                scenelib::mat_translation(&m, &a);
                scenelib::mat_scale(&n, &a);
                break;
            case 3: {
                m = in.matrix();
                Vec4 out;
                scenelib::vec_transform(&out, &a, &m);
                break;
            }
            case 4: {
                m = in.matrix();
                n = in.matrix();
                Mat4 product;
                scenelib::mat_multiply(&product, &m, &n);
                break;
            }
            case 5: {
                m = in.matrix();
                scenelib::mat_print(matrix_titles[in.byte() % 4], &m);
                stdout_used = true;
                break;
            }
            case 6:
                scenelib::mat_rotation_xyz(&m, in.int_value(), in.real());
                break;
            case 7:
                scenelib::mat_rotation_axis(&m, &a, in.real());
                break;
            case 8: {
                const Vec4 dir = in.vector();
                scenelib::mat_direction_frame(&m, &n, &a, &dir);
                break;
            }
            case 9: {
                const int first = in.int_value();
                const int second = in.int_value();
                scenelib::vec_quarter_turn(&a, first, second);
                break;
            }
            default:
                static_cast<void>(scenelib::random_gaussian(in.int_value()));
                break;
            }
            break;
        }
        case op_count:
            break;
        }

        if (capture.size() != before && (!writer || context.active() == SceneFormat::none)) {
            finding(call, op,
                    "wrote " + quoted(capture.text(before)) +
                        (writer ? " in a format that writes nothing" : ", which writes no text"));
        }
    }

    scenelib::write_end();
    scenelib::set_output_stream(nullptr);
    scenelib::set_surface_name(nullptr);
    const std::string_view written = capture.view();
    const std::size_t bad = first_unprintable(written.data(), written.size());
    if (bad != std::string::npos) {
        const std::size_t from = bad > 40 ? bad - 40 : 0;
        finding("after the last call",
                "unprintable byte at offset " + std::to_string(bad) + " of the stream, after " +
                    quoted(std::string(written.substr(from, bad - from + 1))));
    }
    if (stdout_used) {
        const std::string text = stdout_text();
        const std::size_t at = first_unprintable(text.data(), text.size());
        if (at != std::string::npos)
            finding("after the last call",
                    "unprintable byte at offset " + std::to_string(at) + " of standard output");
        clear_stdout();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    redirect_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!stdout_redirected) redirect_stdout();
    run(data, size);
    return 0;
}
