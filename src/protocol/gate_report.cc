// The wrong-password count and its report.
#include "protocol/gate_report.h"

#include <cstddef>

namespace vx {

namespace {

// Far beyond the count whose delay reaches its longest, and far below
// overflow.
constexpr int kCountCeiling = 1000000;

// Takes digits alone, so a sign, a blank or an empty text gives nothing. The limit of 12
// characters keeps the sum well inside long long.
std::optional<int> parse_count(const std::string& text) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  // Clamped before the narrowing to int: 999999999999 would not fit an int and comes out as
  // 1000000.
  return static_cast<int>(value < kCountCeiling ? value : kCountCeiling);
}

}  // namespace

const char* gate_name(Gate gate) {
  return gate == Gate::program ? "program" : "configuration";
}

// At the ceiling the count stands still, but the failure is still recorded, with the ceiling as
// its place.
int GateRecord::fail(Gate gate) {
  if (in_a_row < kCountCeiling) ++in_a_row;
  failures.push_back({gate, in_a_row});
  return in_a_row;
}

std::optional<int> parse_gate_count(const char* text) {
  if (text == nullptr) return std::nullopt;
  return parse_count(text);
}

// The first line can be 0 with failures below it: two wrong program answers and then pass() give
// "0\nprogram 1\nprogram 2\n".
std::string gate_report_text(const GateRecord& record) {
  std::string text = std::to_string(record.in_a_row) + "\n";
  for (const GateFailure& failure : record.failures) {
    text += std::string(gate_name(failure.gate)) + " " + std::to_string(failure.in_a_row) + "\n";
  }
  return text;
}

std::optional<GateRecord> parse_gate_report(const std::string& text) {
  // The closing line feed also guarantees that each find below succeeds, so `end` is never npos.
  if (text.empty() || text.back() != '\n') return std::nullopt;
  GateRecord record;
  bool first = true;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (first) {
      const std::optional<int> count = parse_count(line);
      if (!count) return std::nullopt;
      record.in_a_row = *count;
      first = false;
      continue;
    }
    // Split at the first blank; a second one lands in the number, which parse_count then refuses.
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) return std::nullopt;
    const std::string name = line.substr(0, blank);
    const std::optional<int> place = parse_count(line.substr(blank + 1));
    // A place starts at 1, since fail() counts before it records; only the first line may be 0.
    if (!place || *place == 0) return std::nullopt;
    if (name == gate_name(Gate::program)) {
      record.failures.push_back({Gate::program, *place});
    } else if (name == gate_name(Gate::configuration)) {
      record.failures.push_back({Gate::configuration, *place});
    } else {
      return std::nullopt;
    }
  }
  return record;
}

}  // namespace vx
