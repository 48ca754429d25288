/*
 * Checks how terminal capabilities are read from compiled terminfo entries and in which order the
 * directories are searched. Entry builds the bytes of an entry, TemporaryRoot puts them into a
 * directory tree of its own, and read_terminal_capabilities gets the terminal name and the search
 * places as arguments, so the process environment is never changed. Entries that compete in a
 * search differ in their colour count, which tells from the result which file was read. The last
 * test uses the entry installed on the system and is skipped where there is none.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/terminfo.h"

namespace xtaldiv {
namespace {

// The magic number decides the width of the numbers section: 16 bits per number with this one, 32
// with wide_numbers.
constexpr int legacy = 0432;
constexpr int wide_numbers = 01036;
// Stored in place of a number or of a string's offset; negative, so neither marker can be mistaken
// for a real value.
constexpr int absent = -1;
constexpr int cancelled = -2;
// A marker recognised by its address, not its text, so entries must use this very pointer.
const char* const cancelled_string = "(cancelled)";
// The erase string that counts as support; a table row that ends in P instead of X must not.
constexpr const char* ech = "\x1b[%p1%dX";

// A compiled entry as term(5) lays it out, written by the test itself.
struct Entry {
    int magic = legacy;
    std::string names = "test|a test entry";
    std::vector<int> booleans;
    std::vector<int> numbers;
    std::vector<const char*> strings;  // nullptr: absent
    // Changes only what the header claims. The whole table is still written, which lets a row
    // place a string across or beyond the claimed end.
    int table_size = -1;               // other than -1: the header's string table size

    // Builds the string table and its offsets first, because the header in front of them needs the
    // table's size. The output is then header, names, booleans, numbers, offsets and table.
    std::string bytes() const {
        std::string out;
        // Low byte first, whatever the host's byte order; -1 becomes FF FF and -2 becomes FE FF.
        const auto put16 = [&](int v) {
            out += static_cast<char>(v & 0xff);
            out += static_cast<char>((v >> 8) & 0xff);
        };
        std::string table;
        std::vector<int> offsets;
        for (const char* s : strings) {
            if (s == nullptr) {
                offsets.push_back(absent);
            } else if (s == cancelled_string) {
                offsets.push_back(cancelled);
            } else {
                // A string starts where the table ends so far: with "ab" and its NUL in front, the
                // next one gets offset 3.
                offsets.push_back(static_cast<int>(table.size()));
                table += s;
                table += '\0';
            }
        }
        // Six 16-bit values, 12 bytes in all. The size of the names includes the NUL written after
        // them.
        for (const int v : {magic, static_cast<int>(names.size() + 1), static_cast<int>(booleans.size()),
                            static_cast<int>(numbers.size()), static_cast<int>(strings.size()),
                            table_size != -1 ? table_size : static_cast<int>(table.size())}) {
            put16(v);
        }
        out += names;
        out += '\0';
        for (const int b : booleans) out += static_cast<char>(b);
        // Numbers start at an even offset. The default names take 18 bytes with their NUL, so with
        // 29 booleans the size is 12 + 18 + 29 = 59, and one pad byte makes it 60.
        if (out.size() % 2 != 0) out += '\0';
        for (const int n : numbers) {
            put16(n);
            // The upper half of a 32-bit number. A negative marker is sign-extended, so -2 stays
            // -2; 0x1000000 has a lower half of 0 and would be lost by a reader that took only 16
            // bits.
            if (magic == wide_numbers) put16(n < 0 ? -1 : n >> 16);
        }
        for (const int o : offsets) put16(o);
        return out + table;
    }
};

// An entry with am, xenl and bce (and gn or hc when asked), `colours` and
// `erase` as ech (37), with `magic` and a names section of `names`.
Entry entry(int colours, const char* erase = ech, int magic = legacy, std::string names = "test|a test entry") {
    Entry e;
    e.magic = magic;
    e.names = std::move(names);
    // Capabilities are found by their position, so each section is made just long enough for the
    // last one needed: index 28 for booleans, 13 for numbers, 37 for strings.
    e.booleans.assign(29, 0);
    e.booleans[1] = e.booleans[4] = e.booleans[28] = 1;
    e.numbers.assign(14, absent);
    e.numbers[13] = colours;
    e.strings.assign(38, nullptr);
    e.strings[37] = erase;
    return e;
}

// Works on a copy; index must lie within the entry's booleans.
Entry with_boolean(Entry e, std::size_t index, int value) {
    e.booleans[index] = value;
    return e;
}

std::string padded_to(std::string bytes, std::size_t size) {
    bytes.resize(size, '\0');
    return bytes;
}

struct File {
    std::string path;  // under the test's root
    std::string bytes;
};

// colours is -1 where the entry gives no number. deferred_wrap needs am and xenl together: the row
// with am alone expects false.
struct Want {
    bool bce;
    bool deferred_wrap;
    bool ech;
    int colours;
};
constexpr Want all_of_them{true, true, true, 256};
// The result when no usable entry is found, and also for hardcopy and generic types whose entry is
// otherwise complete.
constexpr Want defaults{false, false, false, -1};

// The directories each case's variables name, "@" standing for its root.
struct Places {
    // nullptr means the variable is unset and "" that it is set but empty; the table has a row for
    // an empty TERMINFO.
    const char* terminfo = nullptr;
    const char* home = nullptr;
    const char* terminfo_dirs = nullptr;
};

// Owns a fresh directory under the system's temporary one and removes it with all its content at
// the end of the scope.
class TemporaryRoot {
public:
    TemporaryRoot() {
        std::string pattern = (std::filesystem::temp_directory_path() / "xtaldiv-terminfo-XXXXXX").string();
        // mkdtemp replaces the X's in place, hence the writable string. On failure path_ stays
        // empty, which the tests check before they write anything.
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TemporaryRoot() {
        // The overload with an error code does not throw for a file system error, as a destructor
        // must not.
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    // Two copies would share one directory, and the first to go would delete it under the other.
    TemporaryRoot(const TemporaryRoot&) = delete;
    TemporaryRoot& operator=(const TemporaryRoot&) = delete;

    const std::string& path() const { return path_; }

    void write(const File& file) const {
        const std::filesystem::path at = std::filesystem::path(path_) / file.path;
        std::filesystem::create_directories(at.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the reader opens it.
        std::ofstream(at, std::ios::binary) << file.bytes;
    }

    // `value` with each "@" as this root; nullptr stays unset.
    std::optional<std::string> resolve(const char* value) const {
        if (value == nullptr) return std::nullopt;
        std::string out;
        for (const char* p = value; *p != '\0'; ++p) {
            // Replaces each occurrence, so a list such as "@/a:@/b" has both its directories under
            // the root.
            if (*p == '@') {
                out += path_;
            } else {
                out += *p;
            }
        }
        return out;
    }

private:
    std::string path_;
};

// The pointer is into the optional's own string, so the optional must outlive its use.
const char* c_str_or_null(const std::optional<std::string>& s) { return s ? s->c_str() : nullptr; }

void expect(const TerminalCapabilities& got, const Want& want, const std::string& what) {
    EXPECT_EQ(got.back_colour_erase, want.bce) << what;
    EXPECT_EQ(got.deferred_wrap, want.deferred_wrap) << what;
    EXPECT_EQ(got.erase_characters, want.ech) << what;
    EXPECT_EQ(got.colours, want.colours) << what;
}

TEST(TerminalCapabilities, CompiledEntriesAndTheirSearch) {
    const std::string full = entry(256).bytes();
    Entry short_sections;
    short_sections.booleans = {0, 1, 0, 0, 1};  // am, xenl; no bce
    short_sections.numbers = {80, 0, 24};       // no colors
    short_sections.strings.assign(10, "x");     // no ech
    Entry absent_values = entry(absent, nullptr);
    absent_values.booleans[4] = 0;   // am without xenl
    Entry ech_not_ended = entry(8);  // the table ends inside ech's text
    // The erase string takes 8 bytes and its NUL one more; a claimed size of 4 cuts it off before
    // the NUL.
    ech_not_ended.table_size = 4;
    Entry ech_past_table = entry(8);  // ech starts beyond the table's end
    // Takes offsets 0 to 2 with its NUL and pushes the erase string to offset 3, the first one
    // outside a table of 3 bytes.
    ech_past_table.strings[36] = "ab";
    ech_past_table.table_size = 3;
    const Places in_t{"@/t"};
    struct Case {
        const char* what;
        std::vector<File> files;
        const char* term;
        Places places;
        Want want;
    };
    // In the search rows a result of 8 or 256 colours names the file that answered. An entry lies
    // in a directory named by the first letter of the type or by its hex code, 7a for z. The names
    // with a slash or a leading dot have a file just where that rule would lead, so it is the name
    // itself that must be refused.
    const Case cases[] = {
        // The format: both magics, with and without the pad byte before the
        // numbers (names and booleans of odd and of even length).
        {"16-bit numbers, pad byte", {{"t/t/test", full}}, "test", in_t, all_of_them},
        {"16-bit numbers, no pad byte",
         {{"t/t/test", entry(256, ech, legacy, "test|an entry").bytes()}},
         "test",
         in_t,
         all_of_them},
        {"32-bit numbers, pad byte",
         {{"t/t/test", entry(0x1000000, ech, wide_numbers).bytes()}},
         "test",
         in_t,
         {true, true, true, 0x1000000}},
        {"32-bit numbers, no pad byte",
         {{"t/t/test", entry(256, ech, wide_numbers, "test|an entry").bytes()}},
         "test",
         in_t,
         all_of_them},
        {"absent number and string, am without xenl",
         {{"t/t/test", absent_values.bytes()}},
         "test",
         in_t,
         {true, false, false, -1}},
        {"cancelled number and string",
         {{"t/t/test", entry(cancelled, cancelled_string).bytes()}},
         "test",
         in_t,
         {true, true, false, -1}},
        {"sections shorter than the capabilities' places",
         {{"t/t/test", short_sections.bytes()}},
         "test",
         in_t,
         {false, true, false, -1}},
        {"another erase string", {{"t/t/test", entry(8, "\x1b[%p1%dP").bytes()}}, "test", in_t, {true, true, false, 8}},
        {"ech not ended in the table", {{"t/t/test", ech_not_ended.bytes()}}, "test", in_t, {true, true, false, 8}},
        {"ech past the table", {{"t/t/test", ech_past_table.bytes()}}, "test", in_t, {true, true, false, 8}},
        {"hardcopy type", {{"t/t/test", with_boolean(entry(256), 7, 1).bytes()}}, "test", in_t, defaults},
        {"generic type", {{"t/t/test", with_boolean(entry(256), 6, 1).bytes()}}, "test", in_t, defaults},
        // Files that are no whole entry.
        {"truncated by a byte", {{"t/t/test", full.substr(0, full.size() - 1)}}, "test", in_t, defaults},
        {"truncated in the header", {{"t/t/test", full.substr(0, 11)}}, "test", in_t, defaults},
        {"empty file", {{"t/t/test", ""}}, "test", in_t, defaults},
        {"another magic", {{"t/t/test", entry(256, ech, 0433).bytes()}}, "test", in_t, defaults},
        {"larger than 32 KiB", {{"t/t/test", padded_to(full, std::size_t{32} * 1024 + 1)}}, "test", in_t, defaults},
        {"32 KiB exactly", {{"t/t/test", padded_to(full, std::size_t{32} * 1024)}}, "test", in_t, all_of_them},
        {"a directory where the entry would be", {{"t/t/test/x", full}}, "test", in_t, defaults},
        // The layouts and the search order.
        {"hex layout", {{"t/7a/zed", full}}, "zed", in_t, all_of_them},
        {"TERMINFO alone is searched", {{"h/.terminfo/t/test", full}}, "test", {"@/t", "@/h", "@/a"}, defaults},
        {"TERMINFO before HOME",
         {{"t/t/test", entry(8).bytes()}, {"h/.terminfo/t/test", full}},
         "test",
         {"@/t", "@/h"},
         {true, true, true, 8}},
        {"an empty TERMINFO counts as unset", {{"h/.terminfo/t/test", full}}, "test", {"", "@/h"}, all_of_them},
        {"HOME before TERMINFO_DIRS",
         {{"h/.terminfo/t/test", full}, {"a/t/test", entry(8).bytes()}},
         "test",
         {nullptr, "@/h", "@/a"},
         all_of_them},
        {"TERMINFO_DIRS in order",
         {{"a/t/test", entry(8).bytes()}, {"b/t/test", full}},
         "test",
         {nullptr, nullptr, "@/a:@/b"},
         {true, true, true, 8}},
        {"TERMINFO_DIRS past a directory without it",
         {{"b/t/test", full}},
         "test",
         {nullptr, "@/h", "@/a:@/b"},
         all_of_them},
        {"TERMINFO_DIRS past a broken entry",
         {{"a/t/test", full.substr(0, 20)}, {"b/t/test", full}},
         "test",
         {nullptr, nullptr, "@/a:@/b"},
         all_of_them},
        {"TERMINFO_DIRS past an empty element",
         {{"b/t/test", full}},
         "test",
         {nullptr, nullptr, "@/a::@/b"},
         all_of_them},
        // Names that are no terminal type.
        {"TERM with a slash", {{"t/s/sub/test", full}}, "sub/test", in_t, defaults},
        {"TERM starting with a dot", {{"t/.test", full}, {"t/./.test", full}}, ".test", in_t, defaults},
        {"TERM without an entry", {{"t/t/test", full}}, "tes", in_t, defaults},
        {"TERM empty", {{"t/t/test", full}}, "", in_t, defaults},
        {"TERM unset", {{"t/t/test", full}}, nullptr, in_t, defaults},
    };
    for (const Case& c : cases) {
        // A root per row, so that no row can find an entry left by another.
        const TemporaryRoot root;
        ASSERT_FALSE(root.path().empty());
        for (const File& file : c.files) root.write(file);
        // Kept in named variables because TerminfoPlaces is given pointers into these strings.
        const auto terminfo = root.resolve(c.places.terminfo);
        const auto home = root.resolve(c.places.home);
        const auto dirs = root.resolve(c.places.terminfo_dirs);
        const TerminfoPlaces places{c_str_or_null(terminfo), c_str_or_null(home), c_str_or_null(dirs)};
        expect(read_terminal_capabilities(c.term, places), c.want, c.what);
    }
}

// The system's own entry, where it has one: found in the default places,
// and where an empty element of TERMINFO_DIRS stands, before the elements
// after it.
TEST(TerminalCapabilities, TheSystemsXterm256colorEntry) {
    bool present = false;
    for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
        // Looks only for the first-letter layout in these three directories; an entry kept
        // elsewhere leaves the test skipped.
        present = present || ::access((std::string(dir) + "/x/xterm-256color").c_str(), R_OK) == 0;
    }
    if (!present) GTEST_SKIP() << "no xterm-256color entry on this system";
    const TemporaryRoot root;
    ASSERT_FALSE(root.path().empty());
    // A decoy with 8 colours: if it is read in place of the system's entry, the expected 256 does
    // not come out.
    root.write({"b/x/xterm-256color", entry(8).bytes()});
    // The first directory does not exist, and the empty element between the two colons stands for
    // the default places. Were it passed over, the search would go on to b and find the decoy.
    const std::string dirs = root.path() + "/none::" + root.path() + "/b";
    for (const TerminfoPlaces& places : {TerminfoPlaces{}, TerminfoPlaces{nullptr, nullptr, dirs.c_str()}}) {
        expect(read_terminal_capabilities("xterm-256color", places), all_of_them, "xterm-256color");
    }
}

}  // namespace
}  // namespace xtaldiv
