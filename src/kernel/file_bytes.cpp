// The open database file's bytes, for a caller that must know exactly
// what the kernel reads (the digest a remembered choice to run its
// commands is tied to).
#include <cstdint>

#include "dos/dos.h"
#include "kernel/kdb.h"
#include "kernel/kdb_internal.h"
#include "kernel/reader.h"

namespace mirvo::kernel {

KdbResult kdbReadFileBytes(KdbBytesSink sink, void* context) {
  KernelState& state = kernelState();
  if (!state.open || state.handle < 0) return KdbResult::noDatabase;
  // The buffered reader reads on from where the file stands: it is put
  // back there.
  const std::uint32_t position = readerFilePosition(state.reader);
  if (dos::dosSeekStart(state.handle, 0) != 0) return KdbResult::fileError;
  std::uint8_t chunk[4096];
  KdbResult result = KdbResult::ok;
  for (;;) {
    std::uint16_t got = 0;
    const int read = dos::dosRead(state.handle, chunk, sizeof chunk, &got);
    if (read == -2) break;
    if (read != 0) {
      result = KdbResult::fileError;
      break;
    }
    sink(context, chunk, got);
    if (got < sizeof chunk) break;
  }
  if (dos::dosSeekStart(state.handle, position) != 0) result = KdbResult::fileError;
  return result;
}

}  // namespace mirvo::kernel
