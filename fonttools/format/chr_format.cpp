/*
 * Encodes and decodes the font signature and character records as plain bytes, so a record written
 * here reads back equal. CheckSignature uses up the whole signature and so must run before the
 * first ReadCharRecord; each further call starts where the last one stopped.
 */
#include "fonttools/format/chr_format.h"

#include <algorithm>

namespace chr {

void WriteSignature(dos::ByteWriter& out) {
  out.Write(kSignatureText);
  out.WriteByte(kSignatureEnd);
}

bool HasSignature(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kSignatureId.size() &&
         std::equal(kSignatureId.begin(), kSignatureId.end(), bytes.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

bool CheckSignature(dos::ByteReader& in) {
  std::uint8_t bytes[kSignatureSize];
  std::size_t n = in.Read(bytes, kSignatureSize);
  return n == kSignatureSize && HasSignature(bytes);
}

void WriteCharRecord(dos::ByteWriter& out, const CharRecord& record) {
  const std::uint16_t count = record.byteCount();
  const auto advance = static_cast<std::uint16_t>(record.advance);
  out.WriteByte(record.charCode);
  out.WriteByte(static_cast<std::uint8_t>(count & 0xFF));
  out.WriteByte(static_cast<std::uint8_t>(count >> 8));
  out.WriteByte(static_cast<std::uint8_t>(advance & 0xFF));
  out.WriteByte(static_cast<std::uint8_t>(advance >> 8));
  out.Write(record.shapeBytes);
}

ReadResult ReadCharRecord(dos::ByteReader& in, CharRecord& record, std::size_t maxShapeBytes) {
  // Cleared first, so a reused record keeps no old shape bytes when the read stops early.
  record.shapeBytes.clear();
  std::uint8_t header[kRecordHeaderSize];
  std::size_t got = in.Read(header, kRecordHeaderSize);
  if (got == 0) return {ReadStatus::kEndOfFile, 0};
  record.charCode = header[0];
  if (got < kRecordHeaderSize) return {ReadStatus::kTruncated, 0};
  const auto count = static_cast<std::uint16_t>(header[1] | (header[2] << 8));
  // Joined unsigned, then made signed: 0x6A, 0xFF gives 0xFF6A, which is -150.
  record.advance = static_cast<std::int16_t>(static_cast<std::uint16_t>(header[3] | (header[4] << 8)));
  // Tested before the resize, so an oversized count allocates nothing.
  if (count > maxShapeBytes) return {ReadStatus::kTooLong, count};
  record.shapeBytes.resize(count);
  std::size_t n = in.Read(record.shapeBytes.data(), count);
  if (n < count) {
    // Only the bytes that arrived stay, so record.byteCount() can be below the count returned.
    record.shapeBytes.resize(n);
    return {ReadStatus::kTruncated, count};
  }
  return {ReadStatus::kRecord, count};
}

}  // namespace chr
