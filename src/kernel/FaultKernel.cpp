/*
 * Holds the failure rules and per-call counters behind the forwarding members. Each forwarded call
 * goes through pass, which logs it, counts it and decides whether it reaches the wrapped kernel.
 */
#include "kernel/FaultKernel.h"

namespace kov::kernel {

void FaultKernel::failOn(const std::string& call, int32_t n) {
  // A negative n adds no rule.
  if (n < 0) return;
  rules_.push_back(Rule{call, n, 0});
}

void FaultKernel::clear() { rules_.clear(); }

int32_t FaultKernel::calls(const std::string& call) const {
  auto it = calls_.find(call);
  return it == calls_.end() ? 0 : it->second;
}

int32_t FaultKernel::failures(const std::string& call) const {
  auto it = failures_.find(call);
  return it == failures_.end() ? 0 : it->second;
}

void FaultKernel::clearLog() {
  log_.clear();
  calls_.clear();
  failures_.clear();
}

bool FaultKernel::pass(const char* call) {
  log_.emplace_back(call);
  if (onCall) onCall(log_.back());
  ++calls_[call];
  bool fail = false;
  // Every matching rule counts the use, even after another has failed it; a rule with nth 2 fails
  // only the second use after it was set.
  for (Rule& r : rules_) {
    if (r.call != call) continue;
    ++r.seen;
    if (r.nth == 0 || r.seen == r.nth) fail = true;
  }
  if (fail) ++failures_[call];
  return !fail;
}

}  // namespace kov::kernel
