#include "platform/output_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace xtaldiv {
namespace {

// Every way in, past the capacity several times over: the bytes stay whole
// and in order across each growth.
TEST(OutputBuffer, GrowsKeepingEveryByteInOrder) {
    OutputBuffer buffer(3);
    std::string expected;
    for (int i = 0; i < 200; ++i) {
        const char c = static_cast<char>('a' + i % 26);
        switch (i % 4) {
            case 0:
                buffer.push_back(c);
                expected += c;
                break;
            case 1:
                buffer += std::string(5, c);
                expected += std::string(5, c);
                break;
            case 2: {
                // room for more than is written: only what added() takes counts
                char* at = buffer.room(16);
                at[0] = c;
                at[1] = '!';
                buffer.added(at + 2);
                expected += c;
                expected += '!';
                break;
            }
            default: buffer.append("xyz", 3); expected += "xyz";
        }
    }
    EXPECT_EQ(buffer.view(), expected);
    buffer.clear();
    EXPECT_TRUE(buffer.empty());
    buffer += "after";
    EXPECT_EQ(buffer.view(), "after");
}

}  // namespace
}  // namespace xtaldiv
