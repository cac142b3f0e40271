// The service protocol's bytes, both ways.
#include "engine/core/service_protocol.h"

#include <gtest/gtest.h>

#include "engine/core/limits.h"

namespace {

using namespace brindle::engine;
using namespace std::string_literals;

// Checks the service protocol byte for byte in both directions. encodeRequest writes the magic,
// then each string with a four-byte big-endian length and each number as four raw big-endian
// bytes. encodeAnswer and decodeAnswerHeader share a header of magic, one kind byte and a
// four-byte length. isStartedFrame accepts only the started header with no body, and serviceKey
// turns a list of parts into 16 lowercase hex digits.
TEST(ServiceProtocol, ARequestCarriesEveryFieldWithItsLength) {
    ServiceRequest request;
    request.key = "k1";
    request.timeLimitSeconds = 0x01020304;
    request.testDelayMillis = 5;
    request.classFile = "/源/A.class";
    request.workingFolder = "/w";
    request.engine = "procyon";
    const std::optional<std::string> bytes = encodeRequest(request);
    ASSERT_TRUE(bytes.has_value());
    // Field lengths count UTF-8 bytes: the class path is '/', three bytes for the character, then
    // '/A.class', which gives 1 + 3 + 8 = 12, or 0x0c.
    EXPECT_EQ(*bytes, std::string(kServiceMagic) + "\0\0\0\x02k1"s + "\x01\x02\x03\x04"s +
                          "\0\0\0\x05"s + "\0\0\0\x0c/源/A.class"s + "\0\0\0\x02/w"s +
                          "\0\0\0\x07procyon"s);

    // A field of exactly kMaxServiceField bytes still encodes; one more byte makes encodeRequest
    // return nullopt instead of a frame.
    request.classFile = std::string(kMaxServiceField, 'a');
    EXPECT_TRUE(encodeRequest(request).has_value());
    request.classFile += 'a';
    EXPECT_FALSE(encodeRequest(request).has_value()) << "the service would refuse the field";
}

TEST(ServiceProtocol, AnswerHeaders) {
    const std::string source = encodeAnswer(0, "class A {}");
    EXPECT_EQ(source, std::string(kServiceMagic) + "\0\0\0\0\x0a"s + "class A {}");
    const auto header = decodeAnswerHeader(std::string_view(source).substr(0, kAnswerHeaderSize));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->kind, AnswerKind::Source);
    EXPECT_EQ(header->length, 10u);

    // The length is read as an unsigned big-endian number, so the bytes ff 00 00 01 give
    // 0xff000001. The header decoder accepts it, which leaves size limits to whoever reads the
    // body.
    const auto big = decodeAnswerHeader(std::string(kServiceMagic) + "\x02\xff\x00\x00\x01"s);
    ASSERT_TRUE(big.has_value());
    EXPECT_EQ(big->kind, AnswerKind::RunCold);
    EXPECT_EQ(big->length, 0xff000001u);

    // Kinds 0, 1 and 2 decode as Source, NoSource and RunCold; kinds 3 and 4 below are refused.
    EXPECT_EQ(decodeAnswerHeader(encodeAnswer(1, "")).value().kind, AnswerKind::NoSource);
    EXPECT_FALSE(decodeAnswerHeader(encodeAnswer(3, ""))) << "the started frame is no answer";
    EXPECT_FALSE(decodeAnswerHeader(encodeAnswer(4, ""))) << "a kind this engine does not know";
    EXPECT_FALSE(decodeAnswerHeader("BRJ3"s + "\0\0\0\0\0"s)) << "another protocol's magic";
    // A header one byte short is refused rather than read past its end.
    EXPECT_FALSE(decodeAnswerHeader(encodeAnswer(0, "").substr(0, kAnswerHeaderSize - 1)));
}

TEST(ServiceProtocol, TheStartedFrame) {
    EXPECT_EQ(encodeAnswer(kStartedKind, ""), std::string(kServiceMagic) + "\x03\0\0\0\0"s);
    EXPECT_TRUE(isStartedFrame(std::string(kServiceMagic) + "\x03\0\0\0\0"s));
    EXPECT_FALSE(isStartedFrame("BRJ2\x03\0\0\0\0"s)) << "another protocol's";
    // A started header that announces a one-byte body is not a started frame, even when the body
    // itself is cut off.
    EXPECT_FALSE(isStartedFrame(encodeAnswer(kStartedKind, "x").substr(0, kAnswerHeaderSize)))
        << "started carries no body";
    EXPECT_FALSE(isStartedFrame(encodeAnswer(0, "")));
}

TEST(ServiceProtocol, TheKeyDependsOnEveryPartAndWhereItEnds) {
    const std::string key = serviceKey({"java", "/a.jar", "/s.jar"});
    EXPECT_EQ(key.size(), 16u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(serviceKey({"java", "/a.jar", "/s.jar"}), key);
    EXPECT_NE(serviceKey({"java", "/a.jar", "/t.jar"}), key);
    EXPECT_NE(serviceKey({"javaX", "/a.jar", "/s.jar"}), key);
    // Where each part ends is part of the key: moving two characters from the first part to the
    // second changes it.
    EXPECT_NE(serviceKey({"ja", "va/a.jar", "/s.jar"}), key);
}

}  // namespace
