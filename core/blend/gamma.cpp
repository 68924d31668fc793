/*
 * Builds five lookup tables once per process and hands out one shared record. A function-local
 * static owns them, so the first request builds them and later ones return the same record. A
 * namespace-scope reference makes that request during static initialisation, and the tables are
 * freed at exit.
 */
#include "core/blend/gamma.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kEncodePower = 0.5555555555555556;

// Owns the process-wide tables and frees them at exit.
struct TGammaHolder {
  TGammaTables tables;
  TGammaHolder() {
    if (!BuildGammaTables(&tables)) {
      std::fprintf(stderr, "Inkthistle: out of memory while building the gamma tables\n");
      std::abort();
    }
  }
  ~TGammaHolder() { FreeGammaTables(&tables); }
};

// Builds the record during static initialisation, before main.
[[maybe_unused]] const TGammaTables& g_gammaAtStart = GetGammaTables();

}  // namespace

bool BuildGammaTables(TGammaTables* t) {
  t->sqrtTable = static_cast<uint8_t*>(std::malloc(256));
  t->decode8 = static_cast<uint8_t*>(std::malloc(256));
  t->encode8 = static_cast<uint8_t*>(std::malloc(256));
  t->decode16 = static_cast<uint64_t*>(std::malloc(65536 * sizeof(uint64_t)));
  t->encode16 = static_cast<uint64_t*>(std::malloc(65536 * sizeof(uint64_t)));
  // Freeing a null pointer does nothing, so one cleanup serves whichever allocation failed.
  if (!t->sqrtTable || !t->decode8 || !t->encode8 || !t->decode16 || !t->encode16) {
    FreeGammaTables(t);
    return false;
  }
  for (int i = 0; i < 256; ++i) {
    const double v = i / 255.0;
    t->sqrtTable[i] = uint8_t(255.0 * (v == 0 ? 0 : std::sqrt(v)));
    // Truncation makes the 8-bit pair lossy: 128 decodes to 73, and 73 encodes to 127.
    t->decode8[i] = uint8_t(255.0 * (v == 0 ? 0 : std::pow(v, 1.8)));
    t->encode8[i] = uint8_t(255.0 * (v == 0 ? 0 : std::pow(v, kEncodePower)));
  }
  for (int i = 0; i < 65536; ++i) {
    const double v = i / 65535.0;
    t->decode16[i] = uint64_t(v == 0 ? 0 : 65535.0 * std::pow(v, 1.8));
    t->encode16[i] = uint64_t(v == 0 ? 0 : 65535.0 * std::pow(v, kEncodePower));
  }
  return true;
}

// Resetting the record to nulls makes a second call harmless.
void FreeGammaTables(TGammaTables* t) {
  std::free(t->sqrtTable);
  std::free(t->decode8);
  std::free(t->encode8);
  std::free(t->decode16);
  std::free(t->encode16);
  *t = TGammaTables();
}

// The static is initialised once even if threads race here. The reference must not be used after
// static destruction has freed the tables.
const TGammaTables& blend_detail::ProcessGammaTables() {
  static TGammaHolder holder;
  return holder.tables;
}
