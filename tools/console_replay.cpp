// Test tool: runs a script of console operations on the terminal display
// (standard output), then writes the console's grid to a file and waits for
// one byte on standard input before closing, so that a terminal emulator's
// screen can be compared with the grid cell by cell.
//
//   xtaldiv-console-replay SCRIPT GRID_FILE
//
// Script lines: "colour F [B]", "text HEX", "repeat CODE COUNT", "newline",
// "column N", "room N", "back", "clear AREA", "show", "hide".
// Grid file: one line a row, each cell "CODEHEX:ATTRHEX" separated by spaces.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "console/console.h"
#include "platform/posix/terminfo.h"
#include "platform/terminal_display.h"

int main(int argc, char** argv) {
    using namespace xtaldiv;
    if (argc != 3) {
        std::cerr << "usage: xtaldiv-console-replay SCRIPT GRID_FILE\n";
        return 2;
    }
    std::ifstream script(argv[1]);
    // Colours and capabilities as the program takes them.
    const TerminalCapabilities capabilities = read_terminal_capabilities(std::getenv("TERM"));
    TerminalDisplay display(STDOUT_FILENO, std::nullopt, colour_mode_of_process(capabilities.colours), capabilities);
    Console console(display);
    console.initialise();
    std::string line;
    try {
        while (std::getline(script, line)) {
            std::istringstream in(line);
            std::string op;
            in >> op;
            if (op == "colour") {
                int f = 7, b = -1;
                in >> f >> b;
                console.set_colour(f, b < 0 ? std::nullopt : std::optional<int>(b), std::nullopt,
                                   ProgramPosition::none);
            } else if (op == "text") {
                std::string hex, bytes;
                in >> hex;
                for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
                    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
                }
                console.write_text(bytes);
            } else if (op == "repeat") {
                int code = 32, count = 0;
                in >> code >> count;
                console.write_repeated(static_cast<std::uint8_t>(code), count);
            } else if (op == "newline") {
                console.new_line();
            } else if (op == "column") {
                int n = 1;
                in >> n;
                console.move_to_column(n);
            } else if (op == "room") {
                int n = 0;
                in >> n;
                console.ensure_room(n);
            } else if (op == "back") {
                console.step_back();
            } else if (op == "clear") {
                int area = -1;
                in >> area;
                console.clear_window(area);
            } else if (op == "show") {
                console.show_cursor();
            } else if (op == "hide") {
                console.hide_cursor();
            }
        }
    } catch (const RunTimeError&) {
        // A colour out of range: the grid stays as far as it got.
    }
    display.flush();
    {
        std::ofstream grid(std::string(argv[2]) + ".tmp");
        for (int row = 1; row <= console.height(); ++row) {
            for (int column = 1; column <= console.width(); ++column) {
                char cell[8];
                std::snprintf(cell, sizeof cell, "%02x:%02x", console.cell(column, row).code,
                              console.cell(column, row).attr);
                grid << (column > 1 ? " " : "") << cell;
            }
            grid << '\n';
        }
    }
    std::rename((std::string(argv[2]) + ".tmp").c_str(), argv[2]);
    char byte;
    if (read(STDIN_FILENO, &byte, 1) < 0) return 1;
    console.close();
    return 0;
}
