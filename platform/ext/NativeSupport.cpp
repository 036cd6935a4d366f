#include "ext/NativeSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ext/GetuiExtension.h"
#include "ext/LocalNotificationExtension.h"
#include "ext/MACAddressExtension.h"
#include "ext/MemwarnExtension.h"
#include "ext/ProductStoreExtension.h"
#include "ext/UmengameExtension.h"
#include "ext/WeChatExtension.h"
#include "rt/Error.h"
#include "rt/ExtensionContext.h"
#include "rt/File.h"

namespace ext {

void registerNativeExtensions() {
  umengameExtInitializer();
  LocalNotificationExtInitializer();
  getuiExtInitializer();
  memwarnExtInitializer();
  MACAddressExtInitializer();
  productStoreExtInitializer();
  wechatExtInitializer();
}

void appendStorageLine(const std::string& fileName, const std::string& line) {
  rt::File file = rt::File::applicationStorageDirectory().resolvePath(fileName);
  if (!file.valid()) throw rt::Error("invalid storage file " + fileName, 0, "IOError");
  std::string path = file.nativePath();
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw rt::Error("cannot open " + file.url() + ": " + std::strerror(errno), 0, "IOError");
  std::string text = line + "\n";
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      throw rt::Error("cannot write " + file.url() + ": " + std::strerror(err), 0, "IOError");
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

void writeStorageFile(const std::string& fileName, const std::string& text) {
  rt::File::applicationStorageDirectory().resolvePath(fileName).write(text, true);
}

std::optional<std::string> readStorageFile(const std::string& fileName, size_t maxBytes) {
  rt::File file = rt::File::applicationStorageDirectory().resolvePath(fileName);
  if (!file.exists()) return std::nullopt;
  try {
    return file.readAll(maxBytes).toString();
  } catch (const rt::Error& e) {
    rt::trace("ERROR", e.message());
    return std::nullopt;
  }
}

}  // namespace ext
