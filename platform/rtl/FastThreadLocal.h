// KV_TLS_FAST: marks a thread-local of a library linked at load time so that it lives in the
// static TLS block and is reached without a lookup call (for thread-locals read on hot paths).
#pragma once

#if defined(__GNUC__)
#define KV_TLS_FAST __attribute__((tls_model("initial-exec")))
#else
#define KV_TLS_FAST
#endif
