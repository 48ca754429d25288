// The divisor table's constants and texts. Real constants are Single bit
// patterns: every comparison and division uses exactly these binary32 values.
#pragma once
#include <cstdint>
#include <string_view>

#include "frame/ending.h"

namespace xtaldiv::divisor_table {

inline constexpr std::uint32_t min_crystal_mhz = 0x3C23D70A;   // 0.01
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

// Each place of the loop that can fail has its own fixed program position.
// The comparisons' positions are kept with them for the record: a
// comparison of two Singles never faults, so no error is raised there.
namespace positions {
inline constexpr ProgramPosition prompt_colour{0x0014};  // set_colour at the top of a cycle
inline constexpr ProgramPosition store_crystal{0x0031};  // storing the typed frequency
inline constexpr ProgramPosition end_test{0x003A};       // comparing it with min_crystal_mhz
inline constexpr ProgramPosition divisor_range{0x0055};  // last_divisor and the first divisor
inline constexpr ProgramPosition output_value{0x0072};   // crystal / divisor / 2
inline constexpr ProgramPosition band_low_test{0x0080};
inline constexpr ProgramPosition band_high_test{0x008B};
inline constexpr ProgramPosition target_low_test{0x0096};
inline constexpr ProgramPosition target_high_test{0x00A1};
inline constexpr ProgramPosition colour{0x00AC};      // set_colour in the table loop
inline constexpr ProgramPosition table_line{0x00D4};  // the formatted output statement of a table line
inline constexpr ProgramPosition divisor_decrement{0x00E0};
}  // namespace positions

}  // namespace xtaldiv::divisor_table
