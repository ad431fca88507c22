// Raw 8-bit grey sensor images as BMP file images with a 256-entry grey palette. No Windows
// calls here; GrayBitmapWin.h loads such an image into a bitmap and draws it.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace devices {

inline constexpr uint32_t kGrayBitmapHeaderSize = 1078;  // file and info headers and palette

// The 1024 palette bytes: entry i is blue i, green i, red i, 0. Built once per process.
const std::array<uint8_t, 1024>& GreyPalette();

// Pixels per metre of a screen resolution in dots per inch, rounded to the nearest integer
// (an exact half to the even neighbour): 96 gives 3780, 120 gives 4724.
int32_t PixelsPerMetre(int dotsPerInch);

// The BMP file image of Width x Height grey pixels (rows of Width bytes; from the top row down,
// or from the lowest row up when Upward). Rows are stored lowest first and padded with zeros to
// a multiple of 4 bytes. Refused (nullopt) when Height is negative, when Pixels holds fewer than
// Width x Height bytes, or when the file size would not fit its 32-bit field.
std::optional<std::vector<uint8_t>> BuildGrayBitmapImage(uint32_t width, int32_t height,
                                                         std::span<const uint8_t> pixels,
                                                         bool upward, int32_t pixelsPerMetre);

}  // namespace devices
