#pragma once
// The compressor of replay links: a binary arithmetic coder over an adaptive order-1 model
// (each bit predicted from the bits of its byte so far and the byte before). Integer
// arithmetic only, so every host writes and reads the same bytes; small enough to fuzz.
//
// The stream carries no length: the reader is told how many bytes to make, and never makes
// more (a link cannot unpack into more than its header says, which the caller caps).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace engine::replaycoder {

std::vector<std::uint8_t> compress(std::span<const std::uint8_t> in);

// `size` bytes from `in`; nullopt when `in` ends before they are made (a truncated stream).
std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> in, std::size_t size);

} // namespace engine::replaycoder
