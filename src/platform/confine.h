// Least privilege for the part of a run that reads untrusted input.
//
// The probe: binding the client port is the only step of a run that needs
// privilege, and loading the time zone is the last one that opens a file.
// After both, what is left is sending one datagram, decoding whatever anyone
// on the link sends, writing log lines and exiting; a decoder taken over by a
// hostile datagram should find nothing more than that within reach.
//
// The capture reader (pdscout-decode): opening the capture file, or the live
// capture (which needs CAP_NET_RAW), is the last step that needs a file or a
// privilege. After it, what is left is reading that one input, decoding it,
// writing the output and exiting.
#pragma once

namespace platform {

// What Confine put in force. Each step is independent of the others.
struct Confinement {
  bool no_new_privs = false;  // no exec can ever raise privilege again
  // The effective, permitted, inheritable and ambient capability sets are
  // empty.
  bool capabilities = false;
  // The bounding set is empty too. Emptying it takes CAP_SETPCAP, which a
  // run as root has and a run with only a file capability (such as
  // cap_net_bind_service) has not; there no_new_privs and the filter keep
  // the bounding set from mattering (no exec can take place).
  bool bounding = false;
  bool filter = false;  // the system-call allow-list is in force
};

// Confines the process for the rest of its life. Call it while the process
// has a single thread: threads started later inherit all of it (the filter
// is synchronised over threads that already run, the capability sets are
// not). Every step is best effort: a step the system refuses (a kernel
// without seccomp, a container that forbids it) is left out without a word,
// and the run goes on as it would have without it.
//
// Linux: no_new_privs, every capability set emptied, then the probe's
// allow-list (see confine_rules_linux.cc for the lists and the reason for
// each call). Windows: nothing; everything false.
Confinement Confine();

// As Confine, with the capture reader's allow-list: it may read, seek and
// poll `input` (the capture file's descriptor, standard input's, or the live
// capture's packet socket) and ask that socket about its interface, and
// starts no thread. Call it once the capture is open.
Confinement ConfineCaptureReader(int input);

// Whether this build installs the allow-lists at all: false on Windows, in
// a Linux build without libseccomp, and in the sanitizer build (whose
// run-time needs calls the lists refuse: see confine_linux.cc).
bool ConfineFilterBuilt();

}  // namespace platform
