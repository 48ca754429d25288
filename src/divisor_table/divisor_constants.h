// The divisor table's constants and texts. Real constants are Single bit
// patterns: every comparison and division uses exactly these binary32 values.
#pragma once
#include <cstdint>
#include <string_view>

namespace xtaldiv::divisor_table {

inline constexpr std::uint32_t min_crystal_mhz = 0x3C23D70A;   // written as 0.01
inline constexpr std::uint32_t divided_low_mhz = 0x3E12A305;   // 0.1432
inline constexpr std::uint32_t divided_high_mhz = 0x3E185F07;  // 0.1488
inline constexpr std::uint32_t band_low_mhz = 0x3D8D4FDF;      // 0.069
inline constexpr std::uint32_t band_high_mhz = 0x3DA1CAC1;     // 0.079
inline constexpr std::uint32_t target_low_mhz = 0x3D92A305;    // 0.0716
inline constexpr std::uint32_t target_high_mhz = 0x3D985F07;   // 0.0744

inline constexpr std::int16_t divisor_margin = 1;
inline constexpr std::int16_t fixed_divide = 2;
inline constexpr std::int16_t khz_per_mhz = 1000;
inline constexpr int normal_colour = 7;
inline constexpr int highlight_colour = 15;
inline constexpr int table_column = 40;

// CP437 bytes; "\xF6" is the division sign.
inline constexpr std::string_view prompt_text = "Crystal frequency  (MHz)   ";
inline constexpr std::string_view line_template = "\xF6 #### \xF6 2    =    ##.##### kHz";

}  // namespace xtaldiv::divisor_table
