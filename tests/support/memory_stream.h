// A stream in memory for a writer, and the text it received.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace scenetest {

// Owns an open_memstream stream and its buffer for the life of the object.
// Each read flushes first, so that what the stream holds in its own buffer
// is counted; the text is followed by a NUL, as open_memstream keeps one.
class MemoryStream {
public:
    MemoryStream() : file_(open_memstream(&buffer_, &size_)) {
        if (file_ == nullptr) {
            std::perror("open_memstream");
            std::abort();
        }
    }
    ~MemoryStream() {
        std::fclose(file_);
        std::free(buffer_);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    std::FILE* get() const { return file_; }
    std::size_t size() {
        std::fflush(file_);
        return size_;
    }
    // What was written from offset from on.
    std::string_view view(std::size_t from = 0) {
        std::fflush(file_);
        return std::string_view(buffer_ + from, size_ - from);
    }
    std::string text(std::size_t from = 0) { return std::string(view(from)); }
    // Drops what was written so far: the next text starts afresh.
    void clear() {
        std::rewind(file_);
        std::fflush(file_);
        size_ = 0;
    }

private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

}  // namespace scenetest
