// UserEnv: one shared copy per engine user of that user's settings, a
// settings image in a named block filled from the user's env.ini, through
// which the processes of the engine pass changed settings to each other. A
// process brings its stores level with the shared copy (MergeGet, GetEnv) and
// passes its changes in (MergeFrom, MergeSave). One per process
// (UserEnvSingleton), used from the engine's one thread.
//
// Locks, in order: s_mutexInner (every operation), then s_mutex (the loader's
// cross-process mutex, held while env.ini is read or written), then the
// global shared-memory lock. env.ini is never touched while the
// shared-memory lock is held.
#pragma once

#include <cstdint>

#include "base/ImmMap.h"
#include "base/t_dictMemory.h"
#include "base/t_error.h"
#include "base/t_mutex.h"
#include "base/t_path.h"
#include "base/t_renewableMemory.h"
#include "base/t_shareMem.h"
#include "users/t_env.h"

class UserEnv {
 public:
  // Holds the in-process lock s_mutexInner for a scope.
  class t_locker : public t_mutex::t_locker {
   public:
    t_locker() : t_mutex::t_locker(nullptr, 100) {}
    bool Lock(t_error& err) { return t_mutex::t_locker::Lock(err, s_mutexInner); }
  };

  // The shared settings of one engine user.
  class t_envContainer {
   public:
    // Rebuilds the image from env.ini for the renewable memory.
    class t_loader : public i_renewable {
     public:
      explicit t_loader(std::uint32_t uid) : m_uid(uid) {}
      bool Load(t_error& err, unsigned char*& data, unsigned long& size) override;
      bool PrepareLoadPath(t_error& err) override;
      bool IsFull(const unsigned char*, unsigned long) override { return false; }
      bool ReLayoutMem(t_error& err, const unsigned char* oldImage, unsigned long oldSize, unsigned char* newImage,
                       unsigned long newSize) override;
      t_mutex* GetProcMutex() override { return &UserEnv::s_mutex; }
      const t_path& GetPath() const { return m_path; }

     private:
      std::uint32_t m_uid;
      t_path m_path;
    };

    explicit t_envContainer(std::uint32_t uid);
    t_envContainer(const t_envContainer&) = delete;
    t_envContainer& operator=(const t_envContainer&) = delete;

    // The forms taking a lock run with the caller's shared-memory lock held;
    // the others take it themselves.
    bool GetEnv(t_error& err, t_env& store);
    bool GetEnv(t_error& err, t_lockerMemSharable& lock, t_env& store);
    bool CopyFrom(t_error& err, const t_env& store);
    bool CopyFrom(t_error& err, t_lockerMemSharable& lock, const t_env& store);
    bool MergeFrom(t_error& err, const t_env& store, bool notify);
    bool MergeSave(t_error& err, const t_env& store, const t_path& path, bool notify);
    bool MergeGet(t_error& err, t_env& store, bool notify);

    t_renewableMemory& GetMemory() { return m_memory; }

   private:
    // Takes the shared-memory lock, then merges store's touched items into
    // scratch, a copy of the image, and writes scratch back as the image.
    bool MergeLocked(t_error& err, t_lockerMemSharable& lock, const t_env& store, t_env& scratch, bool notify);

    t_loader m_loader;
    t_renewableMemory m_memory;
  };

  UserEnv();
  ~UserEnv();
  UserEnv(const UserEnv&) = delete;
  UserEnv& operator=(const UserEnv&) = delete;

  // Creates the two locks; done once they both exist, so a failed start is
  // tried again at the next call.
  bool Init(t_error& err);
  bool IsInited() const { return m_inited; }

  t_envContainer* GetContainer(t_error& err, std::uint32_t uid);
  // The store becomes the user's shared settings, untouched, with the
  // image's version.
  bool GetEnv(t_error& err, t_env& store, std::uint32_t uid);
  // Passes the store's changes in, then makes the store level with the image.
  bool MergeGet(t_error& err, std::uint32_t uid, t_env& store, bool notify);
  // Passes the store's changes in; the store keeps its contents.
  bool MergeFrom(t_error& err, std::uint32_t uid, const t_env& store, bool notify);
  // MergeFrom, then writes the merged settings to the user's env.ini.
  bool MergeSave(t_error& err, std::uint32_t uid, const t_env& store, bool notify);
  // Overwrites the image with the whole store.
  bool CopyFrom(t_error& err, std::uint32_t uid, const t_env& store, bool flag);
  // Writes the user's shared settings to env.ini.
  bool Save(t_error& err, std::uint32_t uid);

  // Writes store to path under s_mutex: the one way env.ini is written, so
  // two processes never replace it at the same time.
  static bool SaveEnvFile(t_error& err, const t_env& store, const t_path& path);

  static t_mutex s_mutex;
  static t_criticalSection s_mutexInner;

 private:
  itl::ImmMap<unsigned int, t_envContainer*> m_containers;
  bool m_inited = false;
};

UserEnv* UserEnvSingleton();
UserEnv* GetUserEnv();
// Brings store up to date with the user's shared settings.
bool GetEnv(t_error& err, t_env& store, const std::uint32_t& uid);
