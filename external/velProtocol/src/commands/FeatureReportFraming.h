#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace VelProtocol {

/// Every FeatureReport request and reply is one 8-byte feature report.
constexpr size_t kFeatureReportPhraseSize = 8;

/// An 8-byte request phrase: the given leading bytes, the rest 0x00.
std::vector<uint8_t> MakeFeatureReportPhrase(std::initializer_list<uint8_t> leadingBytes);

/// The first stored reply, once it is known to hold at least `length` bytes.
///
/// Getters that decode a reply without a reply check of their own call this
/// before they read a byte, so a missing or short reply is reported as a
/// failure of the command (named by `file`) instead of being read past its end.
std::vector<uint8_t> const& RequireFeatureReportReply(std::vector<std::vector<uint8_t>> const& replies, size_t length,
                                                      char const* file, int line, char const* function);

/// The same check for the reply at `index`.
std::vector<uint8_t> const& RequireFeatureReportReplyAt(std::vector<std::vector<uint8_t>> const& replies, size_t index,
                                                        size_t length, char const* file, int line,
                                                        char const* function);

} // namespace VelProtocol
