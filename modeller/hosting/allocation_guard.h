// No exception of the host's reaches the module: each service the module calls is wrapped so that
// an allocation of the host's that fails returns the service's failure to the module and marks the
// host, whose run of the command then ends in std::bad_alloc once the module has returned.
#pragma once

#include <new>
#include <type_traits>

#include "modeller/hosting/host.h"

namespace modeller {

template <auto Service, auto... Failure> struct AllocationGuard;

template <class Result, class... Args, Result (*Service)(Args...), auto... Failure>
struct AllocationGuard<Service, Failure...> {
    static Result call(Args... args)
    {
        try {
            return Service(args...);
        } catch (const std::bad_alloc &) {
            if (Host *host = Host::current()) host->ranOutOfMemory = true;
            if constexpr (sizeof...(Failure) > 0)
                return (Failure, ...);
            else if constexpr (!std::is_void_v<Result>)
                return Result{};
        }
    }
};

// guarded<service> for the table the module is handed; guarded<service, EDERR_NOMEMORY> where the
// service has a failure of its own to give.
template <auto Service, auto... Failure> constexpr auto guarded = &AllocationGuard<Service, Failure...>::call;

}  // namespace modeller
