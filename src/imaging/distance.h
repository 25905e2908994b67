#pragma once
// Exact squared Euclidean distance transform of a binary mask by the separable lower-envelope
// method: one pass down every column, then one along every row.

#include <cstdint>
#include <span>
#include <vector>

namespace velmora::imaging::distance {

// 1e18 as a float (bits 0x5D5E0B6B): a pixel with nothing to measure from.
inline constexpr float kInfinite = 1e18f;
// Values at or above this (bits 0x5CDE0B6B) count as infinite.
inline constexpr float kInfiniteThreshold = 5e17f;

// Row-major mask of width × height entries, true marking the feature pixels; answers the squared
// distance of every pixel to the nearest feature pixel (empty when a side is 0).
std::vector<float> squared_distance_transform(std::span<const bool> mask, std::uint32_t width,
                                              std::uint32_t height);
std::vector<float> squared_distance_transform(std::span<const std::uint8_t> mask, std::uint32_t width,
                                              std::uint32_t height);

// One line: d[q] for q < n from the samples f; v needs n entries, z n + 1.
void squared_distance_transform_1d(const float* f, std::size_t n, float* d, std::size_t* v, float* z);

}  // namespace velmora::imaging::distance
