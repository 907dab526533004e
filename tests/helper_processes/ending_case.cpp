// A test program that dies as GTK cases may die: it starts what such a case
// starts, through the tests' own support code (the shared private X server,
// openbox on it, GTK on it), names its child processes on standard output,
// then ends as its argument says: "abort", "gtk-critical" (fatal, as in the
// suites that make criticals fatal), "segv", "killed" (it waits for SIGKILL),
// "exit" (the end of a run whose cases failed).
#include <gtk/gtk.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "children.h"
// Last: Xlib's macros.
#include "../support/openbox.h"

int main(int argc, char** argv) {
  const std::string how = argc > 1 ? argv[1] : "";
  setenv("NO_AT_BRIDGE", "1", 1);            // no accessibility bus on the private server
  setenv("GSETTINGS_BACKEND", "memory", 1);  // nor a settings daemon
  if (!test_x11::StartSharedDisplay()) return 2;  // stopped at exit, as in the suites
  auto* wm = new test_x11::Openbox;  // left running, as a dying case leaves it
  if (!wm->Start(std::chrono::seconds(120))) return 3;
  if (!gtk_init_check(nullptr, nullptr)) return 4;
  for (const auto& [pid, name] : ChildrenOf(getpid())) printf("helper %d %s\n", pid, name.c_str());
  printf("ready\n");
  fflush(stdout);
  if (how == "abort") abort();
  if (how == "gtk-critical") {
    g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL));
    gtk_widget_show(nullptr);
  }
  if (how == "segv") raise(SIGSEGV);
  if (how == "killed")
    for (;;) pause();
  if (how == "exit") exit(1);
  return 5;  // an ending it does not know
}
