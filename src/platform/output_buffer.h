// Bytes collected for one write. Unlike std::string it keeps no terminator
// and grows without filling, and a caller may write through a pointer: take
// room(n), write up to n bytes from it, then added(end).
#pragma once
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace xtaldiv {

class OutputBuffer {
public:
    explicit OutputBuffer(std::size_t capacity) : data_(new char[capacity]), capacity_(capacity) {}

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }
    std::string_view view() const { return {data_.get(), size_}; }

    void push_back(char c) {
        if (size_ == capacity_) grow(1);
        data_[size_++] = c;
    }
    void append(const char* bytes, std::size_t count) {
        std::memcpy(room(count), bytes, count);
        size_ += count;
    }
    OutputBuffer& operator+=(std::string_view bytes) {
        append(bytes.data(), bytes.size());
        return *this;
    }
    OutputBuffer& operator+=(char c) {
        push_back(c);
        return *this;
    }

    // Where the next `count` bytes go.
    char* room(std::size_t count) {
        if (capacity_ - size_ < count) grow(count);
        return data_.get() + size_;
    }
    // The bytes written from room() up to `end` belong to the buffer.
    void added(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    // The bytes from `from` on, made to be the `count` that start at `source`
    // (a later part of them).
    void replace_tail(std::size_t from, std::size_t source, std::size_t count) {
        std::memmove(data_.get() + from, data_.get() + source, count);
        size_ = from + count;
    }

private:
    void grow(std::size_t count) {
        const std::size_t capacity = std::max(capacity_ * 2, size_ + count);
        std::unique_ptr<char[]> data(new char[capacity]);
        std::memcpy(data.get(), data_.get(), size_);
        data_ = std::move(data);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_;
};

// `value`'s digits (and sign) from `at`, which has room for 11 bytes; the
// end of them. The usual one or two digits are written without a call.
inline char* put_number(char* at, int value) {
    if (value < 0 || value >= 100) return std::to_chars(at, at + 11, value).ptr;
    if (value >= 10) *at++ = static_cast<char>('0' + value / 10);
    *at++ = static_cast<char>('0' + value % 10);
    return at;
}

inline void append_number(OutputBuffer& out, int value) { out.added(put_number(out.room(11), value)); }

}  // namespace xtaldiv
