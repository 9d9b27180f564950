#pragma once
// The .chr vector font file: a 34-byte signature, then one CharRecord per character, back to back,
// to the end of the file. Multi-byte values are little-endian and are always assembled from, or
// split into, their low and high bytes here: never read through a memory image.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/dos/file_io.h"

namespace chr {

inline constexpr std::string_view kSignatureText = "Zorvane font file. version 01.00.";
inline constexpr std::uint8_t kSignatureEnd = 0x1A;
inline constexpr std::size_t kSignatureSize = 34;
// A reader identifies a font by this prefix alone; the rest of the signature is never tested.
inline constexpr std::string_view kSignatureId = "Zorvane font file";

// Bytes before the shape bytes in a record: charCode, byteCount (2), advance (2).
inline constexpr std::size_t kRecordHeaderSize = 5;
// The writer's limit on shape bytes per record, and the largest record the adjustment tools take.
inline constexpr std::size_t kMaxWrittenShapeBytes = 2000;
inline constexpr std::size_t kMaxReadShapeBytes = 3000;

// Special character codes.
inline constexpr std::uint8_t kFontHeaderCode = 0;  // ascent, descent, 0, 0; must come first
inline constexpr std::uint8_t kLineFeedCode = 10;   // the move from one text line to the next
inline constexpr std::uint8_t kUninterpretedCode = 255;
// File offsets of ascent and descent when the font header record is the first record.
inline constexpr std::size_t kAscentOffset = 39;
inline constexpr std::size_t kDescentOffset = 40;

struct CharRecord {
  std::uint8_t charCode = 0;
  std::int16_t advance = 0;  // 1/100 shape units
  std::vector<std::uint8_t> shapeBytes;

  std::uint16_t byteCount() const { return static_cast<std::uint16_t>(shapeBytes.size()); }
  bool operator==(const CharRecord&) const = default;
};

void WriteSignature(dos::ByteWriter& out);
// Reads the 34 signature bytes; true when the first 17 are "Zorvane font file". A file shorter
// than the signature is not a font.
bool CheckSignature(dos::ByteReader& in);
// True when `bytes` starts like a font file.
bool HasSignature(std::span<const std::uint8_t> bytes);

// Writes charCode, byteCount (low, high), advance (low, high), then the shape bytes.
// The caller keeps shapeBytes within 65535 bytes.
void WriteCharRecord(dos::ByteWriter& out, const CharRecord& record);

enum class ReadStatus {
  kRecord,     // a whole record was read
  kEndOfFile,  // no further record starts: the clean end of the font
  kTruncated,  // the file ends inside a record: the font is damaged
  kTooLong,    // byteCount exceeds the caller's limit; nothing past the record header was read
};

struct ReadResult {
  ReadStatus status;
  std::uint16_t byteCount;  // as the record header declares it (0 when no header was read)
};

// Reads the next record: charCode, byteCount, advance, then byteCount shape bytes.
ReadResult ReadCharRecord(dos::ByteReader& in, CharRecord& record, std::size_t maxShapeBytes = 0xFFFF);

}  // namespace chr
