// A compact JSON text written in one pass: a small context that knows
// whether the next value needs a comma and how deep the open objects and
// arrays go, with one helper per kind of property.  Internal to the
// library (glb's JSON chunk).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace scenelib {

class JsonWriter {
public:
    // Values, in an array or after a key; each after a comma where one is
    // due.
    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // As the shortest digits that read back as the same 32-bit float: the
    // precision glTF's readers keep; 0 for either zero.  Only finite
    // numbers reach here.
    void number(double value);
    void integer(std::uint64_t value);
    // A JSON string.  Bytes that are not UTF-8 are read as Latin-1, so that
    // the JSON stays valid whatever the caller named.
    void string(const std::string& value);
    void floats(const float* values, std::size_t count);

    // Properties of the open object: the key, then its value.
    void key(const char* name);
    void object_property(const char* name) {
        key(name);
        begin_object();
    }
    void array_property(const char* name) {
        key(name);
        begin_array();
    }
    void number_property(const char* name, double value) {
        key(name);
        number(value);
    }
    void integer_property(const char* name, std::uint64_t value) {
        key(name);
        integer(value);
    }
    void string_property(const char* name, const std::string& value) {
        key(name);
        string(value);
    }
    void bool_property(const char* name, bool value);
    void floats_property(const char* name, const float* values, std::size_t count) {
        key(name);
        floats(values, count);
    }

    // How many objects and arrays are open: 0 once the text is whole.
    int depth() const { return depth_; }
    std::string take() { return std::move(text_); }

private:
    // Before a value or a key: a comma unless it is the first of its
    // object or array, or a key's value.
    void separate();
    void open(char bracket);
    void close(char bracket);

    std::string text_;
    bool needs_comma_ = false;
    int depth_ = 0;
};

}  // namespace scenelib
