#pragma once
// The engine's platform on Linux: java found on PATH, the service program and the decompilers'
// jars beside jad, the resident service on a Unix-domain socket, cold runs in a process group of
// their own.

#include <memory>

#include "engine/core/cold_run.h"
#include "engine/core/engine_host.h"
#include "engine/core/service_backend.h"
#include "engine/posix/child_process.h"
#include "engine/posix/unix_socket_transport.h"

namespace brindle::engine {

class PosixEngineHost final : public EngineHost {
public:
    std::string_view programName() const override { return "jad"; }
    std::optional<std::string> environment(const char* name) override;
    char listSeparator() const override { return ':'; }
    std::string absolutePath(const std::string& path) override;
    std::string workingFolder() override;
    // The regular files beside classFile whose names hold a '$', by name.
    std::vector<std::string> nestedClassCandidates(const std::string& classFile) override;
    Outcome copyForDecompiler(const std::vector<CopiedFile>& files,
                              std::unique_ptr<DecompilerInput>& input) override;
    // The service, then a cold run: java, jad-service.jar and the decompilers' jars in lib/
    // beside jad.
    Outcome offerBackends(const Settings& settings, std::vector<OfferedBackend>& offered) override;
    // The line and a newline on stderr.
    void tell(const std::string& line) override;

private:
    ChildProcessRunner runner_;
    std::unique_ptr<ColdRunBackend> cold_;
    std::unique_ptr<UnixSocketTransport> transport_;
    std::unique_ptr<ServiceBackend> service_;
};

}  // namespace brindle::engine
