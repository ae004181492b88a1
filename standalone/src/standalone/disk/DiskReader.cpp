#include "standalone/disk/DiskReader.h"

namespace Velmar {

DiskReader::DiskReader(uint32_t channelCount, Atomic::CommandPipeLow* enginePipe)
    : channelCount_(channelCount),
      enginePipe_(enginePipe),
      lock_("Velmar::DiskReader"),
      uiPipe_(std::make_unique<Atomic::CommandPipe>(kUIPipeName, this, 1024, 2000u, &lock_, nullptr, nullptr))
{
    (void)enginePipe_;
}

} // namespace Velmar
