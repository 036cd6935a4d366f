// The local store's cipher (AES-CBC, our own core) side by side with OpenSSL's AES-128-CBC on the same
// 16 MB: prints MB/s for both, each way, and the ratio of their times. OpenSSL cannot take the store's
// 8-byte key, so the comparison uses a 16-byte key; the store's key (8 rounds instead of 10) is shown too.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "rt/Aes.h"
#include "rt/ByteArray.h"

namespace {

// A whole number of 16-byte AES blocks, which the unpadded OpenSSL call relies on.
constexpr size_t kBytes = 16 * 1024 * 1024;

const std::vector<uint8_t> kKey16 = rt::Hex::toArray("000102030405060708090a0b0c0d0e0f");
const std::vector<uint8_t> kKey8 = rt::Hex::toArray("5f3a9c0e7b21d48");
const std::vector<uint8_t> kIv = rt::Hex::toArray("a19e3c7d05b6f240a19e3c7d05b6f240");

// A linear congruential generator with a fixed seed, so each call returns the same bytes and the
// ciphers start from equal data. Bits 16 to 23 are taken because the lowest bits of such a
// generator repeat after short periods. The first step gives x = 0xD3DC167E, hence the byte 0xDC.
rt::ByteArray plain() {
  std::vector<uint8_t> bytes(kBytes);
  uint32_t x = 12345;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return rt::ByteArray(std::move(bytes));
}

// Works in place and makes its cipher object on each call, as openssl() does with its context, so
// both timings include setup and each call restarts the chain from kIv.
void ours(rt::ByteArray& data, const std::vector<uint8_t>& key, bool encrypt) {
  rt::AesCbc cbc(key, kIv);
  if (encrypt) {
    data.setPosition(0);
    cbc.encrypt(data);
  } else {
    cbc.decrypt(data);
  }
}

void openssl(rt::ByteArray& data, bool encrypt) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, kKey16.data(), kIv.data(), encrypt ? 1 : 0);
  // With padding on, decryption would hold back the last block until a final call. With it off,
  // the update below writes every block and no final call is needed.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  int out = 0;
  // Input and output are the same buffer, which OpenSSL allows when they coincide exactly; the
  // length, 16777216, fits an int.
  EVP_CipherUpdate(ctx, data.data(), &out, data.data(), static_cast<int>(data.length()));
  EVP_CIPHER_CTX_free(ctx);
}

void BM_OursEncrypt128(benchmark::State& state) {
  rt::ByteArray data = plain();
  // The buffer is made outside the timed loop, and each iteration encrypts the previous one's
  // output.
  for (auto _ : state) ours(data, kKey16, true);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_OursEncrypt128)->Unit(benchmark::kMillisecond);

void BM_OursDecrypt128(benchmark::State& state) {
  rt::ByteArray data = plain();
  for (auto _ : state) ours(data, kKey16, false);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_OursDecrypt128)->Unit(benchmark::kMillisecond);

void BM_OursDecryptStoreKey(benchmark::State& state) {
  rt::ByteArray data = plain();
  for (auto _ : state) ours(data, kKey8, false);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_OursDecryptStoreKey)->Unit(benchmark::kMillisecond);

void BM_OpensslEncrypt128(benchmark::State& state) {
  rt::ByteArray data = plain();
  for (auto _ : state) openssl(data, true);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_OpensslEncrypt128)->Unit(benchmark::kMillisecond);

// The input was never encrypted; with padding off OpenSSL has no padding to check, so generated
// bytes serve as well.
void BM_OpensslDecrypt128(benchmark::State& state) {
  rt::ByteArray data = plain();
  for (auto _ : state) openssl(data, false);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_OpensslDecrypt128)->Unit(benchmark::kMillisecond);

// Keeps the fastest of n runs in milliseconds, since interruptions from the rest of the system
// only add time. With n at zero it would return the starting 1e300.
template <class F>
double bestOf(int n, F f) {
  double best = 1e300;
  for (int i = 0; i < n; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (ms < best) best = ms;
  }
  return best;
}

}  // namespace

// Command-line filters affect just the registered benchmarks; the comparison below runs
// regardless, encrypting first and then decrypting, with fresh buffers for each direction.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  double mb = static_cast<double>(kBytes) / (1024.0 * 1024.0);
  for (bool encrypt : {true, false}) {
    // Both run over the same bytes; each pass starts from what the previous one left.
    rt::ByteArray a = plain(), b = plain();
    double o = bestOf(5, [&] { ours(a, kKey16, encrypt); });
    double s = bestOf(5, [&] { openssl(b, encrypt); });
    double k = bestOf(5, [&] { ours(a, kKey8, encrypt); });
    // Times are in milliseconds, hence the division by 1000: 16 MB in 20 ms prints as 800 MB/s.
    // The ratio is our time over OpenSSL's, so 30 ms against 20 ms prints 1.50, and above 1 means
    // ours is slower.
    std::printf("AES-CBC %s: ours %.1f MB/s (store key %.1f MB/s); OpenSSL AES-128 %.1f MB/s; ratio %.2f\n",
                encrypt ? "encrypt" : "decrypt", mb / (o / 1000), mb / (k / 1000), mb / (s / 1000), o / s);
  }
  benchmark::Shutdown();
  return 0;
}
