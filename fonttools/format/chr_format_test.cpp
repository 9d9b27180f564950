/*
 * Checks the signature and record layout byte for byte, then reads encoded records back from
 * memory. Signature and Encode run the real writers into a byte vector, which the tests compare
 * with literal bytes or feed to a ByteReader. The damaged inputs are made by cutting a valid
 * encoding short, so they follow the writer's layout.
 */
#include "fonttools/format/chr_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chr {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Signature() {
  Bytes out;
  auto w = dos::ByteWriter::ToMemory(&out);
  WriteSignature(w);
  w.Close();
  return out;
}

Bytes Encode(const std::vector<CharRecord>& records) {
  Bytes out;
  auto w = dos::ByteWriter::ToMemory(&out);
  for (const auto& r : records) WriteCharRecord(w, r);
  w.Close();
  return out;
}

TEST(Signature, IsTheTextAndEofMarkerAlone) {
  Bytes sig = Signature();
  ASSERT_EQ(sig.size(), kSignatureSize);
  EXPECT_EQ(std::string(sig.begin(), sig.begin() + 33), "Zorvane font file. version 01.00.");
  EXPECT_EQ(sig[33], 0x1A);
}

TEST(Signature, OnlyTheFirstSeventeenBytesIdentifyAFont) {
  struct Case {
    std::string bytes;
    bool font;
  } cases[] = {
      {"Zorvane font file. version 01.00.\x1a", true},
      {"Zorvane font fileXXXXXXXXXXXXXXXXXX", true},  // offsets 17 to 33 are never tested
      {"zorvane font file. version 01.00.\x1a", false},
      {"Zorvane font fil_. version 01.00.\x1a", false},
      {"Zorvane font file", false},  // shorter than a signature
      {"", false},
  };
  for (const auto& c : cases) {
    // Built from the iterators, so the string's closing null byte is not part of the input and the
    // short cases stay short.
    auto in = dos::ByteReader::FromBytes(Bytes(c.bytes.begin(), c.bytes.end()));
    EXPECT_EQ(CheckSignature(in), c.font) << c.bytes;
  }
}

// In the first case 6300 is 0x189C, so the advance is stored as 0x9C, 0x18.
TEST(CharRecordWrite, LaysOutFieldsLowByteFirst) {
  struct Case {
    CharRecord record;
    Bytes bytes;
  } cases[] = {
      {{32, 6300, {2, 8, 63, 0, 0}}, {32, 5, 0, 0x9C, 0x18, 2, 8, 63, 0, 0}},
      {{65, -150, {0}}, {65, 1, 0, 0x6A, 0xFF, 0}},         // two's complement advance
      {{7, 0, {}}, {7, 0, 0, 0, 0}},                        // no shape bytes: 5 bytes in all
      {{1, 0, {0x14, 0x10}}, {1, 2, 0, 0, 0, 0x14, 0x10}},  // no end byte: stored as given
  };
  for (const auto& c : cases) EXPECT_EQ(Encode({c.record}), c.bytes);
}

TEST(CharRecordWrite, CountsAboveOneByte) {
  // 300 is 0x012C: low byte 0x2C, high byte 1. A writer that dropped the high byte would pass the
  // small cases above but not this one.
  CharRecord big{9, 0, Bytes(300, 0x10)};
  Bytes out = Encode({big});
  EXPECT_EQ(out[1], 300 & 0xFF);
  EXPECT_EQ(out[2], 1);
  EXPECT_EQ(out.size(), kRecordHeaderSize + 300);
}

TEST(CharRecordRead, WalksRecordsInFileOrderToACleanEnd) {
  std::vector<CharRecord> records = {{0, 0, {20, 7, 0, 0}}, {65, 1200, {2, 0x14, 0}}, {65, -3, {1}}, {66, 0, {}}};
  auto in = dos::ByteReader::FromBytes(Encode(records));
  std::vector<CharRecord> read;
  CharRecord r;
  ReadResult result;
  while ((result = ReadCharRecord(in, r)).status == ReadStatus::kRecord) read.push_back(r);
  EXPECT_EQ(result.status, ReadStatus::kEndOfFile);
  EXPECT_EQ(read, records);  // duplicates stay, in order
}

TEST(CharRecordRead, TellsADamagedEndFromACleanOne) {
  Bytes whole = Encode({{65, 100, {2, 0x14, 0}}});
  // Starts at 1 because zero bytes are a clean end, not damage. The record is 8 bytes long: cuts 1
  // to 4 fall in the header, 5 to 7 in the shape bytes.
  for (std::size_t cut = 1; cut < whole.size(); ++cut) {
    auto in = dos::ByteReader::FromBytes(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
    CharRecord r;
    EXPECT_EQ(ReadCharRecord(in, r).status, ReadStatus::kTruncated) << "cut at " << cut;
  }
}

TEST(CharRecordRead, RefusesARecordOverTheCallersLimit) {
  // 3001 is one more than kMaxReadShapeBytes, the smallest count that must be refused.
  auto in = dos::ByteReader::FromBytes(Encode({{65, 0, Bytes(3001, 0x10)}}));
  CharRecord r;
  ReadResult result = ReadCharRecord(in, r, kMaxReadShapeBytes);
  EXPECT_EQ(result.status, ReadStatus::kTooLong);
  EXPECT_EQ(result.byteCount, 3001);
  EXPECT_EQ(in.position(), kRecordHeaderSize);
}

}  // namespace
}  // namespace chr
