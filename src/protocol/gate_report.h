// Wrong passwords of a session: how many came in a row, which `m` hands to
// each menu it starts, and which gates they came at, which the menu reports
// back to `m` in a small file of its working folder for the system log.
// The count outlives each menu, so starting the menu again never shortens
// the wait after the next wrong answer.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vx {

// Set by `m` in the menu's environment: the wrong answers in a row so far,
// as a decimal number. Its presence also says that `m` waits for the report.
constexpr const char* kGateFailuresVariable = "VELMARIX_GATE_FAILURES";

// The menu's report, written at its end in its working folder when `m`
// started it.
constexpr const char* kGateReportName = "gate.txt";

// The two password gates.
enum class Gate { program, configuration };

// "program" or "configuration", as the report and the log name them.
const char* gate_name(Gate gate);

struct GateFailure {
  Gate gate = Gate::program;
  int in_a_row = 0;  // this failure's place in its row of wrong answers

  bool operator==(const GateFailure&) const = default;
};

// The session's wrong answers as one menu sees them.
struct GateRecord {
  int in_a_row = 0;
  // This menu's wrong answers, in order.
  std::vector<GateFailure> failures;

  // Counts a wrong answer and returns its place in the row.
  int fail(Gate gate);
  // A right answer ends the row.
  void pass() { in_a_row = 0; }

  bool operator==(const GateRecord&) const = default;
};

// The variable's value as a count; nothing when it is no plain decimal
// number. A count beyond any delay's reach is held at a ceiling.
std::optional<int> parse_gate_count(const char* text);

// The report: the count at the end on the first line, then one line per
// failure of this menu, e.g. "2\nprogram 1\nprogram 2\n".
std::string gate_report_text(const GateRecord& record);
// Nothing when the text is not such a report.
std::optional<GateRecord> parse_gate_report(const std::string& text);

}  // namespace vx
