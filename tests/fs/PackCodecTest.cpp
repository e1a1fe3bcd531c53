// Pack block codec: the documented example, round trips through the encoder, and corrupt blocks refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fs/PackCodec.h"

namespace th {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> Block(uint32_t flagCount, uint32_t tokenCount, std::vector<uint8_t> rest) {
    std::vector<uint8_t> b;
    for (uint32_t v : {flagCount, tokenCount})
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

TEST(PackCodecTest, OverlappingBackReferenceRepeatsTheLastBytes) {
    // Literal a, literal b, back-reference of length 4 at distance 2, literal c.
    const auto block = Block(1, 4, {0x04, 0x61, 0x62, 0x01, 0x02, 0x00, 0x63});
    std::vector<uint8_t> out(7);
    ASSERT_TRUE(DecodeStoredBlock(block, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "abababc");
}

TEST(PackCodecTest, LiteralRunsCrossFlagBytesAndUnusedFlagBitsAreIgnored) {
    // Eleven literals (two flag bytes), a back-reference whose distance equals its length, then one
    // literal; the unused high bits of the last flag byte are set and mean nothing.
    // Token 11 (bit 3 of the second byte) is the reference; bits 5-7 lie past the 13 tokens.
    std::vector<uint8_t> rest = {0x00, 0xE0 | 0x08};
    const std::string text = "hello world";
    rest.insert(rest.end(), text.begin(), text.end());
    rest.insert(rest.end(), {0x02, 0x05, 0x00, '!'}); // length 5, distance 5
    std::vector<uint8_t> out(17);
    ASSERT_TRUE(DecodeStoredBlock(Block(2, 13, rest), out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "hello worldworld!");
}

TEST(PackCodecTest, EmptyFileIsAnEmptyBlock) {
    const auto block = EncodeStoredBlock({});
    EXPECT_EQ(block, Block(0, 0, {}));
    std::vector<uint8_t> out;
    EXPECT_TRUE(DecodeStoredBlock(block, out));
}

TEST(PackCodecTest, RoundTrips) {
    std::mt19937 random(7);
    std::vector<std::vector<uint8_t>> inputs = {
        Bytes("a"),
        Bytes("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"),
        Bytes("the quick brown fox jumps over the lazy dog; the quick brown fox jumps again"),
        std::vector<uint8_t>(1000, 0),    // runs longer than one match
        std::vector<uint8_t>(70000, 'x'), // longer than the window
    };
    std::vector<uint8_t> noise(50000), mixed;
    for (auto& b : noise)
        b = static_cast<uint8_t>(random());
    inputs.push_back(noise);
    for (int i = 0; i < 3000; ++i) { // repeats at distances near and past 65535
        const std::string word = "item" + std::to_string(i % 97) + ";";
        mixed.insert(mixed.end(), word.begin(), word.end());
        mixed.insert(mixed.end(), noise.begin() + i * 13, noise.begin() + i * 13 + 20);
    }
    inputs.push_back(mixed);

    for (const auto& input : inputs) {
        const auto block = EncodeStoredBlock(input);
        std::vector<uint8_t> out(input.size());
        ASSERT_TRUE(DecodeStoredBlock(block, out)) << "size " << input.size();
        EXPECT_EQ(out, input) << "size " << input.size();
    }
    EXPECT_LT(EncodeStoredBlock(inputs[4]).size(), 1000u); // 70000 equal bytes compress well
}

TEST(PackCodecTest, CorruptBlocksAreRefused) {
    const struct {
        const char* what;
        std::vector<uint8_t> block;
        size_t outSize;
    } cases[] = {
        {"reference before the start", Block(1, 2, {0x02, 'a', 0x00, 0x02, 0x00}), 4},
        {"distance zero", Block(1, 2, {0x02, 'a', 0x00, 0x00, 0x00}), 4},
        {"output past U", Block(1, 2, {0x02, 'a', 0x05, 0x01, 0x00}), 4},
        {"literal past U", Block(1, 3, {0x00, 'a', 'b', 'c'}), 2},
        {"token bytes missing", Block(1, 3, {0x00, 'a', 'b'}), 3},
        {"reference cut short", Block(1, 2, {0x02, 'a', 0x00, 0x01}), 4},
        {"flag bytes missing", Block(1, 9, {0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'}), 9},
        {"F larger than the block", Block(100, 0, {}), 0},
        {"output shorter than U", Block(1, 1, {0x00, 'a'}), 2},
        {"no header", {1, 2, 3}, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out(c.outSize);
        EXPECT_FALSE(DecodeStoredBlock(c.block, out)) << c.what;
    }
}

} // namespace
} // namespace th
