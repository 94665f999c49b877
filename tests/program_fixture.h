// The whole menu program, start-up to shutdown, on the headless backend in a
// temporary folder.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "menu_fixture.h"
#include "shell/startup.h"
#include "types/keys.h"

namespace vx::test {

class ProgramTest : public TempDirTest {
 protected:
  // The script starts with a one-second pause, so the keys a test pushes
  // come after start-up has read away the keys typed ahead.
  HeadlessBackend backend{1700000000};
  Console console{backend};
  bool ended = false;  // the program returned (a launch script was written)
  int status = -1;     // what it returned, the program's exit status
  // The wrong passwords in a row that m hands over; none for a menu started
  // by hand.
  std::optional<int> gate_failures;
  // The kiosk's limits that m hands over; none for a menu started by hand.
  std::optional<std::chrono::seconds> idle_logout;
  std::optional<std::chrono::seconds> idle_left;
  std::optional<std::chrono::seconds> session_left;
  // What the environment and the preferences give: none by default.
  bool accessible_variable = false;
  Preferences preferences;

  void keys(const std::vector<KeyCode>& list) {
    for (KeyCode k : list) backend.push_key(k);
  }
  void text(const std::string& t) { backend.push_text(t); }

  // A data file with the built-in settings but for the configuration password.
  void save_config_password(const char* password) {
    MenuStore store = default_store(kColourDefaults);
    set_text(store.config_password, password);
    save_data(store);
  }
  void save_data(const MenuStore& store) {
    write_bytes(kDataFileName, expand_newlines(encode_store(store)));
  }
  MenuStore saved_store(bool mono = false) {
    MenuStore store = default_store(mono ? kMonoDefaults : kColourDefaults);
    load_store(store, kDataFileName);
    return store;
  }
  std::string script() {
    Bytes b = read_bytes("batch.bat");
    return std::string(b.begin(), b.end());
  }

  void SetUp() override {
    TempDirTest::SetUp();
    backend.push_seconds(1);
  }

  // Runs the program with the arguments after its name, until it ends or
  // waits beyond the script.
  void run(const std::vector<std::string>& args = {"\xFE"}) {
    auto invocation = parse_invocation(args);
    ASSERT_TRUE(invocation.has_value());
    invocation->gate_failures = gate_failures;
    invocation->idle_logout = idle_logout;
    invocation->idle_left = idle_left;
    invocation->session_left = session_left;
    invocation->accessible = accessible_variable;
    invocation->preferences = preferences;
    try {
      status = run_menu(console, *invocation);
      ended = true;
    } catch (const HeadlessBackend::ScriptEnded&) {
      ended = false;
    }
  }
  std::string row(int console_row) const { return console.row_text(console_row - 1); }
};

}  // namespace vx::test
