/*
 * Resolves a host name to one IPv4 address, through the resolver set with SetHostResolver when
 * there is one, else the system's lookup.
 */
#include "platform/Resolver.h"

#include <netdb.h>
#include <sys/socket.h>

#include <mutex>

namespace platform {

namespace {

std::mutex g_resolveLock;
HostResolver g_resolver;

bool SystemLookup(const std::string& name, in_addr& address)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    // Only the first address listed is kept; the AF_INET hint makes ai_addr a sockaddr_in.
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

} // namespace

bool ResolveHostName(const std::string& name, in_addr& address)
{
    HostResolver resolver;
    {
        std::lock_guard guard(g_resolveLock);
        // A copy, so the resolver runs without the lock held and may be replaced meanwhile.
        resolver = g_resolver;
    }
    return resolver ? resolver(name, address) : SystemLookup(name, address);
}

void SetHostResolver(HostResolver resolver)
{
    std::lock_guard guard(g_resolveLock);
    g_resolver = std::move(resolver);
}

} // namespace platform
