/*
 * Converts text between UTF-8 and UTF-16LE byte strings, and counts the UTF-16 units that UTF-8
 * text would take. The shared Decode reads UTF-8, refuses any malformed sequence and passes each
 * UTF-16 unit to a callback. Utf8ToUtf16Le writes those units as little-endian byte pairs and
 * Utf16Length only counts them, so both accept and refuse exactly the same input. Utf16LeToUtf8
 * does the reverse on its own and joins surrogate pairs as it goes. Invalid input yields nullopt,
 * never part of a result.
 */
#include "twins/ListFile.h"

namespace orv {

namespace {

// A continuation byte has the bit pattern 10xxxxxx, which is any byte from 0x80 to 0xBF.
bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Hands each UTF-16 code unit of `utf8` to `unit`; false when the text is not valid UTF-8.
// ASCII, nearly all of a list, takes the short way.
template <typename Unit> bool Decode(std::string_view utf8, Unit&& unit) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            unit(lead);
            ++i;
            continue;
        }
        std::uint32_t codePoint = 0;
        std::size_t length = 0;
        // Lower and upper bound of the second byte: they shut out overlong forms, surrogates
        // and code points above U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // Lead bytes 0xC0 and 0xC1 are left out because they can only form overlong two-byte
        // forms. Those two, 0x80–0xBF and 0xF5–0xFF all reach the final else and refuse the text.
        if (lead >= 0xC2 && lead <= 0xDF) {
            codePoint = lead & 0x1F;
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            codePoint = lead & 0x0F;
            length = 3;
            // Example: after E0 the second byte must be at least A0, so the overlong E0 80 80
            // fails. After ED it must be at most 9F, so ED A0 80 (U+D800) fails.
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            codePoint = lead & 0x07;
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused instead of being read past the end
        // of the view.
        if (i + length > utf8.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto byte = static_cast<unsigned char>(utf8[i + k]);
            if (k == 1 ? (byte < low || byte > high) : !IsContinuation(byte))
                return false;
            // Each byte adds six bits. Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            codePoint = (codePoint << 6) | (byte & 0x3F);
        }
        // Code points above the BMP become two units. Example: U+1F600 less 0x10000 is 0xF600,
        // giving D800+0x3D = D83D and DC00+0x200 = DE00.
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            unit(0xD800 + (codePoint >> 10));
            unit(0xDC00 + (codePoint & 0x3FF));
        } else {
            unit(codePoint);
        }
        i += length;
    }
    return true;
}

} // namespace

std::optional<std::string> Utf8ToUtf16Le(std::string_view utf8) {
    // Never more than two bytes out for each byte in.
    std::string out(utf8.size() * 2, '\0');
    char* at = out.data();
    const bool valid = Decode(utf8, [&at](std::uint32_t unit) {
        *at++ = static_cast<char>(unit & 0xFF);
        *at++ = static_cast<char>((unit >> 8) & 0xFF);
    });
    if (!valid)
        return std::nullopt;
    // Trims the buffer to the bytes actually written. ASCII-only input fills it exactly, and each
    // multibyte sequence leaves some room unused.
    out.resize(static_cast<std::size_t>(at - out.data()));
    return out;
}

std::optional<std::size_t> Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    // Counts units without building the output; a pair counts as two.
    if (!Decode(utf8, [&units](std::uint32_t) { ++units; }))
        return std::nullopt;
    return units;
}

std::optional<std::string> Utf16LeToUtf8(std::string_view utf16le) {
    // An odd byte count cannot be whole 16-bit units, so it is refused before any decoding.
    if (utf16le.size() % 2 != 0)
        return std::nullopt;
    auto unitAt = [&](std::size_t index) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(utf16le[index * 2])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(utf16le[index * 2 + 1])) << 8;
    };
    const std::size_t units = utf16le.size() / 2;
    // Never more than three bytes out for each unit in.
    std::string out(units * 3, '\0');
    char* at = out.data();
    auto put = [&at](std::uint32_t byte) { *at++ = static_cast<char>(byte); };
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t codePoint = unitAt(i);
        if (codePoint < 0x80) {
            put(codePoint);
            continue;
        }
        // A trail surrogate with no lead before it is refused, as is a lead at the end or a lead
        // followed by anything but a trail.
        if (codePoint >= 0xDC00 && codePoint <= 0xDFFF)
            return std::nullopt;
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
            if (i + 1 >= units)
                return std::nullopt;
            const std::uint32_t trail = unitAt(i + 1);
            if (trail < 0xDC00 || trail > 0xDFFF)
                return std::nullopt;
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra ++i
            // below uses up the trail unit.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (trail - 0xDC00);
            ++i;
        }
        // Units below 0x800 take two bytes and other BMP units take three. A pair takes four bytes
        // from two units, which stays inside the three-bytes-per-unit buffer.
        if (codePoint < 0x800) {
            put(0xC0 | (codePoint >> 6));
            put(0x80 | (codePoint & 0x3F));
        } else if (codePoint < 0x10000) {
            put(0xE0 | (codePoint >> 12));
            put(0x80 | ((codePoint >> 6) & 0x3F));
            put(0x80 | (codePoint & 0x3F));
        } else {
            put(0xF0 | (codePoint >> 18));
            put(0x80 | ((codePoint >> 12) & 0x3F));
            put(0x80 | ((codePoint >> 6) & 0x3F));
            put(0x80 | (codePoint & 0x3F));
        }
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
    return out;
}

} // namespace orv
