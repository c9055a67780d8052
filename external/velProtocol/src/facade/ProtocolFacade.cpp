#include "facade/ProtocolFacade.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "OrvantaException.h"
#include "common/LogManager.h"
#include "common/TimeDelay.h"
#include "facade/ProtocolFactory.h"
#include "transport/Transport.h"
#include "transport/TransportFactory.h"
#include "visitors/Protocol.h"

namespace VelProtocol {

namespace {

auto& logger = GetLogManager(false, true);

char const kChannel[] = "PROTOCOL";

/// Appends text to a record field, keeping room for the terminator; returns
/// the new length. Allocates nothing, so describing a failure cannot fail.
template <size_t N>
size_t AppendText(char (&field)[N], size_t length, char const* text)
{
    if (text == nullptr) {
        return length;
    }
    size_t const room = N - 1 - length;
    size_t const n = std::min(std::strlen(text), room);
    std::memcpy(field + length, text, n);
    length += n;
    field[length] = '\0';
    return length;
}

/// Writes text and its terminator to the start of a field, cut to the
/// field's size - 1; bytes after the terminator stay as they were.
template <size_t N>
void CopyText(char (&field)[N], char const* text)
{
    AppendText(field, 0, text);
}

void DescribeOrvanta(ProtocolCommandResult& record, OrvantaException const& e)
{
    record.HasException = true;
    CopyText(record.ExceptionType, e.GetExceptionType().c_str());
    CopyText(record.Message, e.GetMessage().c_str());
    CopyText(record.File, e.GetFile().c_str());
    record.Line = e.GetLine();
    CopyText(record.Function, e.GetFunction().c_str());
}

char const kForeignPrefix[] = "Unknown exception occurred within C++ code. This is not an Orvanta exception. Message: '";

void DescribeForeign(ProtocolCommandResult& record, char const* type, char const* what)
{
    record.HasException = true;
    CopyText(record.ExceptionType, type);
    size_t length = AppendText(record.Message, 0, what == nullptr ? nullptr : kForeignPrefix);
    if (what != nullptr) {
        length = AppendText(record.Message, length, what);
        AppendText(record.Message, length, "'");
    } else {
        AppendText(record.Message, 0,
                   "Unknown exception occurred within C++ code. Exception does not derive from std::exception");
    }
    CopyText(record.File, "Unknown");
    record.Line = -1;
    CopyText(record.Function, "Unknown");
}

char const kCreationPrefix[] = "Failed to create protocol instance: ";

void DescribeCreationFailure(ProtocolCommandResult& record, char const* type, char const* what)
{
    record.HasException = true;
    CopyText(record.ExceptionType, type);
    size_t const length = AppendText(record.Message, 0, kCreationPrefix);
    AppendText(record.Message, length, what);
}

std::mutex& TimeDelayFactoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

ProtocolFacade::TimeDelayFactory& CurrentTimeDelayFactory()
{
    static ProtocolFacade::TimeDelayFactory factory;
    return factory;
}

} // namespace

ProtocolFacade::InstanceMap ProtocolFacade::_instances;
std::mutex ProtocolFacade::_instancesMutex;

ProtocolFacade::InstanceMap::~InstanceMap()
{
    // Readers still open at exit are not closed: their transports would talk
    // to a device layer that may already be gone. Keep one owner alive for
    // each of them on purpose.
    for (auto& entry : *this) {
        new std::shared_ptr<ProtocolFacade>(std::move(entry.second));
    }
}

ProtocolFacade::ProtocolFacade() = default;

ProtocolFacade::~ProtocolFacade()
{
    // Only a facade dropped on a failure path of creation still owns them.
    _protocol.reset();
    _transport.reset();
}

ProtocolCommandResult ProtocolFacade::RunBody(std::function<void()> const& body)
{
    ProtocolCommandResult record;
    std::memset(&record, 0, sizeof(record));
    try {
        body();
    } catch (OrvantaException const& e) {
        // The family derives from std::runtime_error: it must be matched first.
        DescribeOrvanta(record, e);
    } catch (std::runtime_error const& e) {
        DescribeForeign(record, "StdRuntimeError", e.what());
    } catch (std::exception const& e) {
        DescribeForeign(record, "StdException", e.what());
    } catch (...) {
        DescribeForeign(record, "UnknownException", nullptr);
    }
    return record;
}

ProtocolCommandResult ProtocolFacade::RunCheckedFacadeFunction(std::function<void()> const& body)
{
    ProtocolCommandResult const record = RunBody(body);
    try {
        LogTrace(logger, kChannel,
                 fmt::format("Returning result from RunCheckedFacadeFunction, HasException: {}, Message: {}",
                             record.HasException ? "true" : "false", VelCommon::BoundedText(record.Message)));
    } catch (...) {
        // The outcome is in the record; a lost log line must not replace it.
    }
    return record;
}

ProtocolHandle ProtocolFacade::CreateInstance(VelCommon::ReaderDefinition const& definition, int retryCount,
                                              ProtocolCommandResult* result)
{
    std::lock_guard<std::mutex> registryLock(_instancesMutex);
    std::shared_ptr<ProtocolFacade> facade(new ProtocolFacade());
    try {
        std::unique_ptr<Protocol> protocol = ProtocolFactory::GetProtocol(definition.ProtocolType);
        std::unique_ptr<VelTransport::Transport> transport = VelTransport::TransportFactory::CreateTransport(definition);
        LogTrace(logger, kChannel,
                 fmt::format("Protocol Instance Created: {}\nTransport Instance Created: {}",
                             fmt::ptr(protocol.get()), fmt::ptr(transport.get())));
        if (!transport) {
            if (result != nullptr) {
                result->HasException = true;
                CopyText(result->Message, "Failed to create protocol or transport");
                CopyText(result->ExceptionType, "InitializationException");
            }
            return 0;
        }
        // A negative count would otherwise become billions of attempts.
        transport->init(retryCount < 0 ? 0u : static_cast<uint32_t>(retryCount));
        facade->_protocol = std::move(protocol);
        facade->_transport = std::move(transport);
        auto const handle = static_cast<ProtocolHandle>(reinterpret_cast<uintptr_t>(facade.get()));
        _instances.emplace(handle, facade);
        if (result != nullptr) {
            result->HasException = false;
        }
        return handle;
    } catch (OrvantaException const& e) {
        if (result != nullptr) {
            DescribeOrvanta(*result, e);
        }
    } catch (std::runtime_error const& e) {
        if (result != nullptr) {
            DescribeCreationFailure(*result, "StdRuntimeError", e.what());
        }
    } catch (std::exception const& e) {
        if (result != nullptr) {
            DescribeCreationFailure(*result, "StdException", e.what());
        }
    } catch (...) {
        if (result != nullptr) {
            DescribeCreationFailure(*result, "UnknownException", "Unknown exception (not derived from std::exception)");
        }
    }
    return 0;
}

ProtocolFacade* ProtocolFacade::GetInstance(ProtocolHandle handle)
{
    return Acquire(handle).get();
}

std::shared_ptr<ProtocolFacade> ProtocolFacade::Acquire(ProtocolHandle handle)
{
    if (handle == 0) {
        return nullptr;
    }
    std::lock_guard<std::mutex> registryLock(_instancesMutex);
    auto const found = _instances.find(handle);
    return found == _instances.end() ? nullptr : found->second;
}

void ProtocolFacade::DestroyInstance(ProtocolHandle handle)
{
    if (handle == 0) {
        return;
    }
    std::shared_ptr<ProtocolFacade> facade;
    {
        std::lock_guard<std::mutex> registryLock(_instancesMutex);
        auto const found = _instances.find(handle);
        if (found == _instances.end() || found->second->_isBeingDestroyed.load()) {
            return;
        }
        facade = std::move(found->second);
        _instances.erase(found);
    }
    if (facade->_isBeingDestroyed.exchange(true)) {
        return;
    }
    std::unique_ptr<Protocol> protocol;
    std::unique_ptr<VelTransport::Transport> transport;
    {
        // Waits for a running operation; later ones see the flag.
        std::lock_guard<std::mutex> facadeLock(facade->_mutex);
        protocol = std::move(facade->_protocol);
        transport = std::move(facade->_transport);
    }
    // Released outside every lock; the transport closes its device.
    protocol.reset();
    transport.reset();
}

ProtocolCommandResult ProtocolFacade::RunOperation(
    char const* name, std::function<void(Protocol&, VelTransport::Transport&)> const& body) const
{
    std::lock_guard<std::mutex> facadeLock(_mutex);
    if (_isBeingDestroyed.load()) {
        throw std::runtime_error("ProtocolFacade instance is being destroyed");
    }
    if (!_protocol || !_transport) {
        throw std::runtime_error("ProtocolFacade instance has invalid protocol or transport");
    }
    LogTrace(logger, kChannel, std::string("Facade: ") + name);
    Protocol& protocol = *_protocol;
    VelTransport::Transport& transport = *_transport;
    return RunCheckedFacadeFunction([&] { body(protocol, transport); });
}

void ProtocolFacade::SetTimeDelayFactory(TimeDelayFactory factory)
{
    std::lock_guard<std::mutex> lock(TimeDelayFactoryMutex());
    CurrentTimeDelayFactory() = std::move(factory);
}

std::unique_ptr<VelCommon::TimeDelay> ProtocolFacade::MakeTimeDelay()
{
    std::lock_guard<std::mutex> lock(TimeDelayFactoryMutex());
    auto const& factory = CurrentTimeDelayFactory();
    return factory ? factory() : std::make_unique<VelCommon::TimeDelay>();
}

ProtocolCommandResult ProtocolFacade::GetSupportedProtocols(std::vector<uint8_t>& protocols)
{
    LogTrace(logger, kChannel, "Facade: GetSupportedProtocols");
    ProtocolCommandResult record;
    std::memset(&record, 0, sizeof(record));
    protocols.assign({0x01, 0x02, 0x03, 0xFE});
    return record;
}

} // namespace VelProtocol
