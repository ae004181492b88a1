#pragma once

#include "support/ScratchFolder.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// A 1 MiB tmpfs in a mount namespace of the calling thread (needs root, as in
// CI); threads it starts later see the same mount.
struct SmallDisk {
    SmallDisk() : folder("smalldisk")
    {
        if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.path.c_str(), "tmpfs", 0, "size=1m") != 0)
            return;
        mounted = true;
    }
    ~SmallDisk()
    {
        if (mounted)
            ::umount2(folder.path.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    ScratchFolder folder;
    bool mounted = false;
};
