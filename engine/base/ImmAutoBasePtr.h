// ImmAutoBasePtr: a pointer to an object that may or may not be owned: the
// dictionary loader keeps its settings set in one, pointing either at a set
// it made or at a shared one. Deletes the object at the end only when it
// owns it. Plain value of its holder; one thread.
#pragma once

template <typename T>
class ImmAutoBasePtr {
 public:
  ImmAutoBasePtr() = default;
  ImmAutoBasePtr(T* p, bool owns) : m_p(p), m_owns(owns) {}
  ~ImmAutoBasePtr() { Reset(); }
  ImmAutoBasePtr(const ImmAutoBasePtr&) = delete;
  ImmAutoBasePtr& operator=(const ImmAutoBasePtr&) = delete;

  // Drops the current object (deleting an owned one) and takes p.
  void Reset(T* p = nullptr, bool owns = false) {
    if (m_owns) delete m_p;
    m_p = p;
    m_owns = owns;
  }
  T* get() const { return m_p; }
  T& operator*() const { return *m_p; }
  T* operator->() const { return m_p; }
  bool IsOwner() const { return m_owns; }

 private:
  T* m_p = nullptr;
  bool m_owns = false;
};
