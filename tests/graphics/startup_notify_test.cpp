// The startup notification's "remove" message and its 20-byte pieces.
#include <gtest/gtest.h>

#include <string>

#include "host/common/startup_notify.h"

namespace {

TEST(StartupNotify, RemoveMessageQuotesWhatNeedsIt) {
    const struct {
        const char* id;
        const char* message;
    } cases[] = {
        {"brisquel-1234_TIME5678", "remove: ID=brisquel-1234_TIME5678"},
        {"a b", "remove: ID=\"a b\""},
        {"say \"hi\"", "remove: ID=\"say \\\"hi\\\"\""},
        {"back\\slash", "remove: ID=\"back\\\\slash\""},
        {"", "remove: ID="},
    };
    for (const auto& c : cases) EXPECT_EQ(host_startup::RemoveMessage(c.id), c.message) << c.id;
}

// Pieces as they go on the wire: the terminating zero is sent, the last
// piece is padded with zeros, a message that fills its pieces exactly gets
// one more for the zero.
TEST(StartupNotify, PiecesOfTwentyBytesEndWithTheZero) {
    const auto two = host_startup::Pieces("remove: ID=brisquel-1234_TIME5678");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(std::string(two[0].begin(), two[0].end()), "remove: ID=brisquel-");
    EXPECT_EQ(std::string(two[1].begin(), two[1].end()), std::string("1234_TIME5678") + std::string(7, '\0'));

    const std::string nineteen(19, 'x'), twenty(20, 'y');
    const auto one = host_startup::Pieces(nineteen);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0][18], 'x');
    EXPECT_EQ(one[0][19], 0);
    const auto full = host_startup::Pieces(twenty);
    ASSERT_EQ(full.size(), 2u);
    EXPECT_EQ(full[0][19], 'y');
    EXPECT_EQ(full[1], (std::array<uint8_t, 20>{}));
}

}  // namespace
