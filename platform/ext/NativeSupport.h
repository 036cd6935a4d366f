// What the native sides share: their registration and their files in application storage. Every file
// a native side writes is readable and writable by its owner only (mode 0600); nothing here reaches the
// network.
#pragma once

#include <optional>
#include <string>

namespace ext {

// Registers the native side of every extension this stand-in serves (once per process; again is
// harmless): "com.vux.ane.umengame", "com.vux.ane.localNotification", "com.vux.ane.getui",
// "com.vux.ane.memwarn", "com.vux.ane.MACAddress", "com.vux.ane.productStore" and "com.vux.ane.wechat".
void registerNativeExtensions();

// Appends one line (a newline is added) to a file of application storage.
void appendStorageLine(const std::string& fileName, const std::string& line);
// Replaces a file of application storage (atomically).
void writeStorageFile(const std::string& fileName, const std::string& text);
// A file of application storage, when it exists and is no larger than maxBytes; a larger or unreadable
// one is logged and answers nothing.
std::optional<std::string> readStorageFile(const std::string& fileName, size_t maxBytes);

}  // namespace ext
