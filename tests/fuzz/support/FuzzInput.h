#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace VelFuzz {

/// Hands out the bytes of one fuzz input from the front; once they are used
/// up every read gives zeros (or nothing), so a harness never reads past the
/// input and a short input still runs to the end.
class FuzzInput {
public:
    FuzzInput(uint8_t const* data, size_t size);

    bool Empty() const { return position_ >= size_; }
    size_t Remaining() const { return size_ - position_; }

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    /// At most `count` bytes (fewer at the end of the input).
    std::vector<uint8_t> Bytes(size_t count);
    /// Every byte read so far.
    std::vector<uint8_t> Consumed() const { return std::vector<uint8_t>(data_, data_ + position_); }
    /// Every byte not read yet.
    std::vector<uint8_t> Rest();
    /// A length byte, then that many bytes (at most `maxLength`).
    std::vector<uint8_t> LengthPrefixed(size_t maxLength = 255);
    std::string Text(size_t maxLength = 255);

    /// A plain record filled byte for byte (zeros past the input), as a host
    /// would hand it over.
    template <class T>
    T Record()
    {
        static_assert(std::is_trivially_copyable_v<T>, "records are copied byte for byte");
        T value{};
        std::vector<uint8_t> const bytes = Bytes(sizeof(T));
        if (!bytes.empty()) {
            std::memcpy(&value, bytes.data(), bytes.size());
        }
        return value;
    }

    /// Any value of an enumeration over bytes.
    template <class E>
    E Enum()
    {
        static_assert(sizeof(E) == 1, "byte enumerations only");
        return static_cast<E>(U8());
    }

private:
    uint8_t const* data_;
    size_t size_;
    size_t position_ = 0;
};

} // namespace VelFuzz
