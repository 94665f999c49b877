// The menu folder's trust, in m's and vxsetup's words.
#include "wrapper/menu_folder_trust.h"

#include "store/paths.h"
#include "store/trust.h"

namespace vx {

std::string menu_folder_refusal(const std::string& folder, const std::string& data_file, uid_t uid,
                                const char* program) {
  const TrustedUser user = trusted_user(uid);
  TrustOutcome outcome;
  const TrustedFolder held = TrustedFolder::open(folder, user, MakeFolders::no, outcome);
  // A folder yet to be made is made, and checked, by the menu's first save.
  if (outcome.result == TrustOutcome::missing) return std::string();
  if (!outcome.ok())
    return std::string(program) + ": refusing the menu folder " + folder + ": " +
           outcome.because(folder) + ".";
  // The file is judged by its base name within the folder just opened; the rest of data_file's
  // path serves only the message.
  outcome = judge_file(held, base_name(data_file), user);
  // A missing data file is accepted here, while kiosk_menu_refusal turns it into a refusal.
  if (outcome.ok() || outcome.result == TrustOutcome::missing) return std::string();
  return std::string(program) + ": refusing the data file " + data_file + ": " +
         outcome.because(data_file) + ".";
}

std::string kiosk_menu_refusal(const std::string& folder, const std::string& data_file) {
  const TrustedUser root{};
  const std::string only_root =
      "; a kiosk takes its menu only from a folder that root alone can change.";
  TrustOutcome outcome;
  const TrustedFolder held = TrustedFolder::open(folder, root, MakeFolders::no, outcome);
  // The file is judged only once the folder has passed, and its result replaces the folder's in
  // the same variable. The missing case below therefore covers an absent folder and an absent file
  // alike.
  if (outcome.ok()) outcome = judge_file(held, base_name(data_file), root);
  if (outcome.ok()) return std::string();
  if (outcome.result == TrustOutcome::missing) {
    return "m-kiosk: there is no kiosk menu " + data_file +
           "; name its folder with kiosk_menu in /etc/velmarix.conf, or make the system menu "
           "with vxsetup --system.";
  }
  // Tells which step refused: without a held folder, the folder itself was turned down; with one,
  // the data file was.
  if (!held.held())
    return "m-kiosk: refusing the kiosk's menu folder " + folder + ": " + outcome.because(folder) +
           only_root;
  return "m-kiosk: refusing the kiosk's data file " + data_file + ": " +
         outcome.because(data_file) + only_root;
}

}  // namespace vx
