// nandjob: the command-line host. Loads the module file through the stand-in
// OS, hands it the stand-in host interface, runs the requested operations on
// the simulated programmer and prints what the module said and each socket's
// verdict.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Job.h"

namespace {

// Splits at commas and drops empty items, so "erase,,program," gives erase and program, and an
// empty string gives an empty vector. Spaces are kept: "erase, blank" yields " blank" with its
// leading space, which is then looked up as it stands.
std::vector<std::string> SplitList(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ','))
    if (!item.empty()) out.push_back(item);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  nandjob::Options opt;
  // These options are held as text and parsed after CLI11 is done, since their forms (lists,
  // ranges, sizes with K or M) need nandjob's own parsers. Except for sockets, which starts with
  // all four, an empty string means the option was not given.
  std::string sockets = "1,2,3,4", abort_after, work_space, ops, select, dump_blocks, wrong_id, empty;
  std::vector<std::string> sets, bad, fail_program, fail_erase, flips, grow_bad;
  std::string stuck_busy;

  CLI::App app{"Runs a programming job with the load module on the simulated programmer."};
  // capture_default_str records the value the variable holds at this moment for the help text, so
  // a default must be set before its option is registered.
  app.add_option("--module", opt.module_path, "Load module file")->capture_default_str();
  app.add_option("--image", opt.image_path, "Image file: raw pages (4096 + 224 bytes), block after block; "
                                            "OTP pages follow the 2048 blocks");
  app.add_option("--settings", opt.settings_path, "Settings file of NAME=VALUE lines");
  app.add_option("--set", sets, "One setting NAME=VALUE (repeatable)");
  app.add_option("--sockets", sockets, "Sockets in use, e.g. 1,2,4")->capture_default_str();
  app.add_option("--ops", ops, "Operations in order: " + nandjob::OperationNames() +
                                   " (default: powerup,erase,blank,program,verify,powerdown)");
  app.add_option("--fpga", opt.fpga, "FPGA of the simulated board")
      ->check(CLI::IsMember({"standard", "accelerated", "stream"}))
      ->capture_default_str();
  app.add_option("--bad", bad, "Factory bad blocks S:B[,B...] (repeatable)");
  app.add_option("--wrong-id", wrong_id, "Sockets whose device answers a wrong ID, e.g. 2,3");
  app.add_option("--empty", empty, "Sockets without a device, e.g. 4");
  app.add_option("--fail-program", fail_program, "Program failure S:B[:P] (repeatable)");
  app.add_option("--fail-erase", fail_erase, "Erase failure S:B (repeatable)");
  app.add_option("--flip", flips, "Read bit errors S:B:P:N (repeatable)");
  app.add_option("--grow-bad", grow_bad, "A block that fails after its first erase or program S:B (repeatable)");
  app.add_option("--stuck-busy", stuck_busy, "Sockets whose device stays busy for ever, e.g. 3");
  app.add_option("--abort-after", abort_after, "The host stops the job after N abort polls");
  // Range rejects 0 or 2049 inside app.parse, so such a value ends in the catch block below and
  // never reaches the checks on ok.
  app.add_option("--window-blocks", opt.window_blocks, "Blocks per image window (1 to 2048)")
      ->check(CLI::Range(1u, 2048u))
      ->capture_default_str();
  app.add_option("--work-space", work_space,
                 "The host's work space in bytes, with K or M for KiB or MiB, 1K to 1024M (default 64M)");
  app.add_option("--select", select, "Host sectors to work on, e.g. 0-15,2048-2049 (default: the whole device and the image's OTP pages)");
  app.add_option("--dump", opt.dump_dir, "Write each socket's device to DIR/socketN.bin and socketN-otp.bin");
  app.add_option("--dump-blocks", dump_blocks, "Blocks to dump, A-B");
  app.add_option("--read-out", opt.read_out, "Write what Read returned to FILE");
  app.add_option("--report", opt.report, "Write the job's summary as JSON to FILE");
  app.add_option("--log", opt.log_path, "Also write the console, event log and summary to FILE");
  app.add_flag("--demo", opt.demo, "Run the demonstration job");
  app.add_flag("--echo", opt.echo, "Echo the debug console while the job runs");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help is not an error; every parse error is a usage error.
    const int rc = app.exit(e);
    return rc == 0 ? 0 : 2;
  }

  std::string error;
  bool ok = nandjob::ParseSocketList(sockets, &opt.sockets, &error);
  // Testing ok first keeps the parser's own message when the list was malformed.
  if (ok && opt.sockets.empty()) {
    // An empty list is not "every socket".
    error = "--sockets \"" + sockets + "\" names no socket (sockets are 1 to 4)";
    ok = false;
  }
  // From here on ok is a latch: once it is false, && skips the remaining parsers, so error still
  // holds the first failure when it is printed.
  ok = ok &&
            nandjob::ParseSocketList(wrong_id, &opt.wrong_id, &error) &&
            nandjob::ParseSocketList(empty, &opt.empty, &error) &&
            nandjob::ParseSocketList(stuck_busy, &opt.stuck_busy, &error);
  for (const std::string& b : bad) ok = ok && nandjob::ParseBadBlocks(b, opt, &error);
  // Parses each text into a zeroed PageRef and appends it to out. The entry is appended even after
  // a failure, but the return on !ok comes before Run could use it. with_page is true only for
  // program failures, whose form may carry a page, as in 1:20:5.
  const auto faults = [&](const std::vector<std::string>& texts, bool with_page, std::vector<nandjob::PageRef>* out) {
    for (const std::string& f : texts) {
      nandjob::PageRef r{};
      ok = ok && nandjob::ParsePageRef(f, with_page, &r, &error);
      out->push_back(r);
    }
  };
  faults(fail_program, true, &opt.fail_program);
  faults(fail_erase, false, &opt.fail_erase);
  faults(grow_bad, false, &opt.grow_bad);
  for (const std::string& f : flips) {
    nandjob::BitFlip b{};
    ok = ok && nandjob::ParseFlip(f, &b, &error);
    opt.flips.push_back(b);
  }
  // The empty checks here leave the value already in opt untouched when an option is absent.
  if (ok && !abort_after.empty()) ok = nandjob::ParseCount("--abort-after", abort_after, &opt.abort_after, &error);
  if (ok && !work_space.empty()) ok = nandjob::ParseWorkSpace(work_space, &opt.work_space, &error);
  if (ok && !select.empty()) ok = nandjob::ParseRanges(select, &opt.select, &error);
  if (ok && !dump_blocks.empty()) ok = nandjob::ParseRange(dump_blocks, &opt.dump_blocks, &error);
  opt.ops = SplitList(ops);
  for (const std::string& o : opt.ops) {
    // Testing ok here reports only the first unknown name and does not overwrite an earlier error.
    if (ok && !nandjob::IsOperation(o)) {
      error = "unknown operation \"" + o + "\" (" + nandjob::OperationNames() + ")";
      ok = false;
    }
  }
  if (!ok) {
    std::cerr << "nandjob: " << error << "\n";
    return 2;
  }
  opt.settings = sets;
  // Must follow the parsing above, so that the demo setup sees the command line's values, and
  // precede the choice of default operations.
  if (opt.demo) nandjob::SetUpDemo(opt);
  // A list such as "," also ends up empty and gets the defaults.
  if (opt.ops.empty()) opt.ops = opt.demo ? nandjob::DemoOperations() : nandjob::ProductionOperations();
  // Progress needs a terminal on stderr, so redirecting stderr to a file turns it off, as does
  // --echo.
  opt.progress = isatty(STDERR_FILENO) && !opt.echo;
  // Run's result becomes the process exit status.
  return nandjob::Run(opt, std::cout, std::cerr);
}
