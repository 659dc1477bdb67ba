/*
 * Holds the process-wide host pointer, which falls back to a silent THost so Host() always has an
 * object.
 */
#include "platform/Host.h"

namespace tessera {

namespace {
THost g_silent_host;
THost* g_host = &g_silent_host;
}  // namespace

THost& Host() {
  return *g_host;
}

void SetHost(THost* host) {
  g_host = host ? host : &g_silent_host;
}

TScopedHost::TScopedHost(THost* host) : previous_(g_host) {
  SetHost(host);
}

TScopedHost::~TScopedHost() {
  g_host = previous_;
}

}  // namespace tessera
