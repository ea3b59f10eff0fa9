// The arguments of the module's functions, converted by the module itself:
// a bad one is named, with the call it was given to, in its message
// ("sphere: center must have 3 numbers, not 2").  Each argument type's
// type_name is what help() shows for it, as the stubs (scenelib.pyi) say.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "scenelib/scenelib.h"

namespace scenelib_python {

// An argument the bound function converts itself, from any object; Name
// is the type help() shows for it.
struct DeferredArg {
    pybind11::object value;
};
template <const auto& Name>
struct TypedArg : DeferredArg {
    static constexpr auto type_name = pybind11::detail::const_name(Name);
};

namespace type_names {
inline constexpr char vector[] = "Sequence[float]";
inline constexpr char points[] = "Sequence[Sequence[float]]";
inline constexpr char format[] = "str | SceneFormat";
inline constexpr char resolution[] = "tuple[int, int]";
inline constexpr char optional_array[] = "numpy.typing.ArrayLike | None";
inline constexpr char mesh_or_array[] = "Mesh | numpy.typing.ArrayLike";
inline constexpr char exception_type[] = "type[BaseException] | None";
inline constexpr char exception[] = "BaseException | None";
inline constexpr char traceback[] = "types.TracebackType | None";
}  // namespace type_names

using VectorArg = TypedArg<type_names::vector>;
using PointsArg = TypedArg<type_names::points>;
using FormatArg = TypedArg<type_names::format>;
using ResolutionArg = TypedArg<type_names::resolution>;
using OptionalArrayArg = TypedArg<type_names::optional_array>;
using MeshOrArrayArg = TypedArg<type_names::mesh_or_array>;
// The arguments of __exit__.
using ExceptionTypeArg = TypedArg<type_names::exception_type>;
using ExceptionArg = TypedArg<type_names::exception>;
using TracebackArg = TypedArg<type_names::traceback>;

// One call's conversions.
class Arguments {
public:
    explicit Arguments(const char* call) : call_(call) {}

    // The N numbers of a sequence that is not text (a tuple, a list, a
    // numpy array).
    template <std::size_t N>
    std::array<double, N> numbers(const pybind11::handle& value, const std::string& name) const {
        std::array<double, N> out{};
        const std::vector<pybind11::object> items = items_of(value, name, N, "numbers");
        for (std::size_t k = 0; k < N; ++k) out[k] = number(items[k], item_name(name, k));
        return out;
    }
    scenelib::Vec4 vec4(const VectorArg& arg, const std::string& name, double w) const;
    std::vector<scenelib::Vec4> points(const PointsArg& arg, const char* name, double w) const;
    std::pair<int, int> resolution(const ResolutionArg& arg) const;
    scenelib::SceneFormat format(const FormatArg& arg) const;

    [[noreturn]] void type_error(const std::string& fault) const;
    [[noreturn]] void value_error(const std::string& fault) const;
    const char* call() const { return call_; }

private:
    std::vector<pybind11::object> items_of(const pybind11::handle& value, const std::string& name,
                                           std::size_t count, const char* kind) const;
    double number(const pybind11::handle& item, const std::string& name) const;
    static std::string item_name(const std::string& name, std::size_t k) {
        return name + "[" + std::to_string(k) + "]";
    }

    const char* call_;
};

std::string type_name_of(const pybind11::handle& value);

}  // namespace scenelib_python

namespace pybind11::detail {

// The conversion is the bound function's own (see Arguments): the caster
// takes any object, so that the function can name what is wrong with it.
template <class Arg>
struct type_caster<Arg, enable_if_t<std::is_base_of<scenelib_python::DeferredArg, Arg>::value>> {
    PYBIND11_TYPE_CASTER(Arg, Arg::type_name);
    bool load(handle source, bool) {
        value.value = reinterpret_borrow<object>(source);
        return true;
    }
    static handle cast(const Arg& arg, return_value_policy, handle) { return arg.value.inc_ref(); }
};

}  // namespace pybind11::detail
