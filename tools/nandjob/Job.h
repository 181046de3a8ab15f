// One job of the command-line host: the simulated programmer, its devices and
// faults, the operations in order, and what the job reports.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "host/SimHost.h"
#include "lm_types.h"

namespace nandjob {

struct PageRef {
  int socket;
  u32 block;
  s32 page;  // -1: every page
};

struct BitFlip {
  int socket;
  u32 block;
  u32 page;
  u32 bits;
};

struct Range {
  u32 first;
  u32 last;  // inclusive
};

struct Options {
  std::string module_path = NANDJOB_DEFAULT_MODULE;
  std::string image_path;
  std::string settings_path;
  std::vector<std::string> settings;  // NAME=VALUE
  // Applied before the settings file and --set, which override them.
  std::vector<std::string> default_settings;
  std::vector<int> sockets;           // sockets in use (empty: all)
  std::vector<std::string> ops;
  std::string log_path;
  bool demo = false;
  bool echo = false;
  bool progress = false;
  // The simulated programmer.
  std::string fpga = "accelerated";   // standard | accelerated | stream
  std::vector<u32> bad[5];            // factory bad blocks by socket 1..4
  std::vector<int> wrong_id;          // sockets answering a wrong device ID
  std::vector<int> empty;             // sockets without a device
  std::vector<PageRef> fail_program;
  std::vector<PageRef> fail_erase;
  std::vector<BitFlip> flips;
  std::vector<PageRef> grow_bad;      // blocks that fail after their first erase or program
  std::vector<int> stuck_busy;        // sockets whose device never leaves busy
  long abort_after = -1;              // host system event after N polls
  // The host's side of the job.
  u32 window_blocks = 8;
  u32 work_space = simhost::SimHost::kDefaultWorkSpaceBytes;
  // Empty: erase and blank check the whole device, program and verify what
  // the image covers.
  std::vector<Range> select;
  std::string dump_dir;
  Range dump_blocks{0, 2047};
  std::string read_out;
  std::string report;
};

// Parsers of the command-line forms; false with a message in `error`.
bool ParseCount(const std::string& option, const std::string& text, long* out, std::string* error);  // 0 .. 2^31-1
// BYTES, BYTESK or BYTESM, from 1 KiB to 1 GiB.
bool ParseWorkSpace(const std::string& text, u32* out, std::string* error);
bool ParseSocketList(const std::string& text, std::vector<int>* out, std::string* error);  // 1,2,4
bool ParseBadBlocks(const std::string& text, Options& opt, std::string* error);    // S:B[,B...]
bool ParsePageRef(const std::string& text, bool with_page, PageRef* out, std::string* error);  // S:B[:P]
bool ParseFlip(const std::string& text, BitFlip* out, std::string* error);         // S:B:P:N
bool ParseRanges(const std::string& text, std::vector<Range>* out, std::string* error);  // A-B,C
bool ParseRange(const std::string& text, Range* out, std::string* error);          // A-B

bool IsOperation(const std::string& name);
std::string OperationNames();
std::vector<std::string> ProductionOperations();
std::vector<std::string> DemoOperations();
// The demonstration job's devices and image.
void SetUpDemo(Options& opt);

// Runs the job; returns the process exit code (0: every operation passed on
// every socket that holds a device).
int Run(const Options& opt, std::ostream& out, std::ostream& err);

}  // namespace nandjob
