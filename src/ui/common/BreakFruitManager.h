// The rate-the-application offer: whether it is open to the player (isValid, over _shopValid) and
// whether the player has already commented in the store (hasCommented, over _commentValid). Both are
// false until the role state reads them from the server; the comment screens set hasCommented. Static
// members only: each accessor reads as a Boolean and is assigned like one
// (BreakFruitManager::hasCommented = true).
#pragma once

class BreakFruitManager {
 public:
  // A get-and-set accessor over one static flag.
  class Flag {
   public:
    explicit constexpr Flag(bool& storage) : storage_(&storage) {}
    Flag(const Flag&) = delete;
    operator bool() const { return *storage_; }
    bool get() const { return *storage_; }
    Flag& operator=(bool value) {
      *storage_ = value;
      return *this;
    }
    // Assigning one accessor to another copies the value, not the storage.
    Flag& operator=(const Flag& other) { return *this = other.get(); }

   private:
    bool* storage_;
  };

 private:
  static inline bool _shopValid = false;
  static inline bool _commentValid = false;

 public:
  static inline Flag isValid{_shopValid};
  static inline Flag hasCommented{_commentValid};
};
