/*
 * Gives callers access to readers through handles: CreateInstance() pairs a protocol with a
 * transport in a facade and registers it, Acquire() finds it again and DestroyInstance() takes it
 * out. A typical operation locks its facade, checks that it is still alive, builds a visitor and
 * lets the protocol run it against the transport. What the operation body throws is turned into a
 * ProtocolCommandResult, while a failure to enter the operation leaves as an exception. The
 * registry mutex guards the handle map, and each facade's own mutex lets one operation at a time
 * use its reader.
 */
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
#include "facade/ProtocolLibraryInfo.h"
#include "facade/UsbReaderFilter.h"
#include "transport/Transport.h"
#include "transport/TransportFactory.h"
#include "commands/ProtocolException.h"
#include "visitors/Protocol.h"
#include "visitors/BeepVisitor.h"
#include "visitors/ConfigureModuleStateVisitor.h"
#include "visitors/CopyConfigurationVisitor.h"
#include "visitors/EnableBootloaderModeVisitor.h"
#include "visitors/EnableTransparentModeVisitor.h"
#include "visitors/GetActiveConfigurationVisitor.h"
#include "visitors/GetBaudRateVisitor.h"
#include "visitors/GetBeeperVolumeVisitor.h"
#include "visitors/GetBleBlobVisitor.h"
#include "visitors/GetBleConfigurationVisitor.h"
#include "visitors/GetBlobVisitor.h"
#include "visitors/GetBluetoothFirmwareVersionVisitor.h"
#include "visitors/GetCardAnalyzerDataVisitor.h"
#include "visitors/GetCardAnalyzerStatusVisitor.h"
#include "visitors/GetCardBitCountVisitor.h"
#include "visitors/GetCardDataVisitor.h"
#include "visitors/GetCardReadPayloadVisitor.h"
#include "visitors/GetConfigurationBlock1Visitor.h"
#include "visitors/GetConfigurationBlock2Visitor.h"
#include "visitors/GetConfigurationBlock3Visitor.h"
#include "visitors/GetConfigurationBlock4Visitor.h"
#include "visitors/GetConfigurationBlock5Visitor.h"
#include "visitors/GetControlFirmwareVersionVisitor.h"
#include "visitors/GetESNVisitor.h"
#include "visitors/GetExtendedConfigurationVisitor.h"
#include "visitors/GetInstalledHardwareVisitor.h"
#include "visitors/GetLuidVisitor.h"
#include "visitors/GetMifareWriterStatusVisitor.h"
#include "visitors/GetPartNumberVisitor.h"
#include "visitors/GetQueuedIdVisitor.h"
#include "visitors/GetRadioFirmwareVersionVisitor.h"
#include "visitors/GetSamFirmwareVersionVisitor.h"
#include "visitors/GetStringVisitor.h"
#include "visitors/GetSupportedCardsVisitor.h"
#include "visitors/GetSystemUptimeVisitor.h"
#include "visitors/GetTransparentModeStatusVisitor.h"
#include "visitors/LoadStoredDefaultsVisitor.h"
#include "visitors/MifareWriterChangeKeyVisitor.h"
#include "visitors/MifareWriterCreateAidVisitor.h"
#include "visitors/MifareWriterCreateFileVisitor.h"
#include "visitors/MifareWriterFormatCardVisitor.h"
#include "visitors/SetActiveConfigurationVisitor.h"
#include "visitors/SetBaudRateVisitor.h"
#include "visitors/SetBeeperVolumeVisitor.h"
#include "visitors/SetBleBlobVisitor.h"
#include "visitors/SetBleConfigurationVisitor.h"
#include "visitors/SetBlobVisitor.h"
#include "visitors/SetCardAnalyzerControlVisitor.h"
#include "visitors/SetConfigurationBlock1Visitor.h"
#include "visitors/SetConfigurationBlock2Visitor.h"
#include "visitors/SetConfigurationBlock3Visitor.h"
#include "visitors/SetConfigurationBlock4Visitor.h"
#include "visitors/SetConfigurationBlock5Visitor.h"
#include "visitors/SetExtendedConfigurationVisitor.h"
#include "visitors/SetLuidVisitor.h"
#include "visitors/UpgradeFirmwareVisitor.h"
#include "visitors/WriteConfigurationVisitor.h"

namespace VelProtocol {

namespace {

auto& logger = GetLogManager(false, true);

char const kChannel[] = "PROTOCOL";

// Every facade operation writes two trace lines; they are only built when
// the channel takes trace lines, so a reader polled several times a second
// formats nothing while tracing is off.
bool TraceEnabled()
{
    // The logger is tested first, so an empty one simply means that tracing is off.
    return logger && logger->IsLevelEnabled(kChannel, 0);
}

/// Appends text to a record field, keeping room for the terminator; returns
/// the new length. Allocates nothing, so describing a failure cannot fail.
template <size_t N>
size_t AppendText(char (&field)[N], size_t length, char const* text)
{
    if (text == nullptr) {
        return length;
    }
    // Needs length to be at most N - 1, or the unsigned subtraction would wrap to a huge room.
    // With N = 8 and length = 5 there is room for 2 characters, so "abc" is stored as "ab" and 7
    // is returned. Feeding each returned length into the next call keeps this true.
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
    // A null text returns before a terminator is written, so the field then keeps what it held.
    AppendText(field, 0, text);
}

// Fills the whole record from the exception. Each text is cut to its field, so a long message
// loses its tail instead of running into the next field.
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

// Describes an exception that carries no source position of its own. A null what means that the
// thrown object was not a std::exception, and selects a fixed message in place of the quoted one.
void DescribeForeign(ProtocolCommandResult& record, char const* type, char const* what)
{
    record.HasException = true;
    CopyText(record.ExceptionType, type);
    size_t length = AppendText(record.Message, 0, what == nullptr ? nullptr : kForeignPrefix);
    if (what != nullptr) {
        // A what of "bad" ends the message with 'bad'. When the text already fills the field, the
        // closing quote finds no room and is dropped.
        length = AppendText(record.Message, length, what);
        AppendText(record.Message, length, "'");
    } else {
        AppendText(record.Message, 0,
                   "Unknown exception occurred within C++ code. Exception does not derive from std::exception");
    }
    CopyText(record.File, "Unknown");
    // Marks that no line is known, as "Unknown" does for the file and the function.
    record.Line = -1;
    CopyText(record.Function, "Unknown");
}

char const kCreationPrefix[] = "Failed to create protocol instance: ";

// Sets the type and the message only. File, Line and Function keep what the caller's record held,
// unlike in DescribeForeign().
void DescribeCreationFailure(ProtocolCommandResult& record, char const* type, char const* what)
{
    record.HasException = true;
    CopyText(record.ExceptionType, type);
    size_t const length = AppendText(record.Message, 0, kCreationPrefix);
    AppendText(record.Message, length, what);
}

std::mutex& TimeDelayFactoryMutex()
{
    // A static local is built on first use and its construction is thread-safe, so the factory can
    // be set even while other static objects are still being initialised.
    static std::mutex mutex;
    return mutex;
}

// The returned reference is shared state: hold TimeDelayFactoryMutex() for as long as it is read
// or written.
ProtocolFacade::TimeDelayFactory& CurrentTimeDelayFactory()
{
    static ProtocolFacade::TimeDelayFactory factory;
    return factory;
}

} // namespace

// Maps each handle to the owning pointer of its facade. CreateInstance(), Acquire() and
// DestroyInstance() touch it only while holding _instancesMutex.
ProtocolFacade::InstanceMap ProtocolFacade::_instances;
std::mutex ProtocolFacade::_instancesMutex;

namespace {
// Owners of the facades still registered at exit; never freed, and reachable
// from here so leak checkers do not mistake them for lost memory.
std::vector<std::shared_ptr<ProtocolFacade>>* facadesKeptAtExit = nullptr;
} // namespace

// Runs during static destruction. Moving the owners into a heap vector that is never deleted keeps
// the facade destructors, and with them the transport destructors, from running.
ProtocolFacade::InstanceMap::~InstanceMap()
{
    // Readers still open at exit are not closed: their transports would talk
    // to a device layer that may already be gone.
    if (empty()) {
        return;
    }
    try {
        facadesKeptAtExit = new std::vector<std::shared_ptr<ProtocolFacade>>();
        for (auto& entry : *this) {
            // The move leaves a null pointer in the map, so destroying the map afterwards releases
            // nothing for this entry.
            facadesKeptAtExit->push_back(std::move(entry.second));
        }
    } catch (...) {
        // Out of memory at exit: whatever was not moved is released with the map.
    }
}

ProtocolFacade::ProtocolFacade() = default;

ProtocolFacade::~ProtocolFacade()
{
    // Only a facade dropped on a failure path of creation still owns them.
    _protocol.reset();
    // Released after the protocol whatever the order of the member declarations. After
    // DestroyInstance() both pointers are already null and the two resets do nothing.
    _transport.reset();
}

// Turns whatever the body throws into a record, so no exception from the body gets past this
// point. The handlers go from the most derived type to the most general one, since the first match
// wins.
ProtocolCommandResult ProtocolFacade::RunBody(std::function<void()> const& body)
{
    ProtocolCommandResult record;
    // All zero means HasException is false and the texts are empty, which is the record of a
    // success; a body that returns normally needs nothing more.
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
        // The null text tells DescribeForeign() that there is no what() to quote.
        DescribeForeign(record, "UnknownException", nullptr);
    }
    return record;
}

// Runs the body and then traces the outcome. Callers that need the facade lock must hold it
// already, since none is taken here.
ProtocolCommandResult ProtocolFacade::RunCheckedFacadeFunction(std::function<void()> const& body)
{
    ProtocolCommandResult const record = RunBody(body);
    try {
        if (TraceEnabled()) {
            LogTrace(logger, kChannel,
                     fmt::format("Returning result from RunCheckedFacadeFunction, HasException: {}, Message: {}",
                                 record.HasException ? "true" : "false", VelCommon::BoundedText(record.Message)));
        }
    } catch (...) {
        // The outcome is in the record; a lost log line must not replace it.
    }
    return record;
}

// Builds a facade and returns its handle, or 0 on failure. The result may be null, in which case
// the caller learns of a failure from the 0 alone. The facade is registered as the last step that
// can fail, so a handle never refers to a half-built one.
ProtocolHandle ProtocolFacade::CreateInstance(VelCommon::ReaderDefinition const& definition, int retryCount,
                                              ProtocolCommandResult* result)
{
    // Held through the creation and the initialisation of the transport, so Acquire(),
    // DestroyInstance() and other creations wait until this reader is ready or has failed.
    std::lock_guard<std::mutex> registryLock(_instancesMutex);
    std::shared_ptr<ProtocolFacade> facade(new ProtocolFacade());
    try {
        std::unique_ptr<Protocol> protocol = ProtocolFactory::GetProtocol(definition.ProtocolType);
        std::unique_ptr<VelTransport::Transport> transport = VelTransport::TransportFactory::CreateTransport(definition);
        LogTrace(logger, kChannel,
                 fmt::format("Protocol Instance Created: {}\nTransport Instance Created: {}",
                             fmt::ptr(protocol.get()), fmt::ptr(transport.get())));
        // This failure comes without an exception, so the record is filled by hand. Returning
        // drops the new facade, which was not registered yet.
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
        // The handle is the facade's own address, so it is unique among the facades alive at one
        // time and is not 0, which leaves 0 free to mean no instance.
        auto const handle = static_cast<ProtocolHandle>(reinterpret_cast<uintptr_t>(facade.get()));
        // The registry gets a second owner. Should the insertion throw, the local pointer is the
        // last owner and the facade's destructor releases the protocol and the transport.
        _instances.emplace(handle, facade);
        if (result != nullptr) {
            // Only the flag is cleared on success; the other fields keep what the caller passed
            // in.
            result->HasException = false;
        }
        return handle;
    } catch (OrvantaException const& e) {
        // Filling the record allocates nothing in AppendText(), and a null result skips it.
        // Control then leaves the handler and reaches the return of 0 at the end.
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

// The shared pointer from Acquire() dies on return, so the raw pointer is valid only while the
// registry or another owner keeps the facade. Where DestroyInstance() may run at the same time,
// hold the result of Acquire() instead.
ProtocolFacade* ProtocolFacade::GetInstance(ProtocolHandle handle)
{
    return Acquire(handle).get();
}

// Gives null for handle 0 and for a handle that is not registered. The returned owner keeps the
// facade's memory alive even if DestroyInstance() runs meanwhile; an operation entered after that
// throws instead of using a released transport.
std::shared_ptr<ProtocolFacade> ProtocolFacade::Acquire(ProtocolHandle handle)
{
    if (handle == 0) {
        return nullptr;
    }
    std::lock_guard<std::mutex> registryLock(_instancesMutex);
    auto const found = _instances.find(handle);
    return found == _instances.end() ? nullptr : found->second;
}

// Takes the facade out of the registry first, then marks it, waits for the running operation and
// finally releases its parts. Handle 0, an unknown handle and a second call with the same handle
// do nothing.
void ProtocolFacade::DestroyInstance(ProtocolHandle handle)
{
    if (handle == 0) {
        return;
    }
    // Declared outside the locked block so that the facade cannot be freed while the registry is
    // locked. It also outlives facadeLock below, whose mutex is a member of the facade.
    std::shared_ptr<ProtocolFacade> facade;
    {
        // Released before the facade's own mutex is taken. Waiting here with the registry locked
        // would stall the lookups of other readers for as long as one operation runs.
        std::lock_guard<std::mutex> registryLock(_instancesMutex);
        auto const found = _instances.find(handle);
        if (found == _instances.end() || found->second->_isBeingDestroyed.load()) {
            return;
        }
        // Moved out before the erase, which would otherwise drop the registry's ownership before
        // this function had taken it over.
        facade = std::move(found->second);
        _instances.erase(found);
    }
    // The flag has to be set before the facade lock is requested: an operation that gets the mutex
    // later then finds it set. The exchange lets just one caller go on to the release.
    if (facade->_isBeingDestroyed.exchange(true)) {
        return;
    }
    std::unique_ptr<Protocol> protocol;
    std::unique_ptr<VelTransport::Transport> transport;
    {
        // Waits for a running operation; later ones see the flag.
        std::lock_guard<std::mutex> facadeLock(facade->_mutex);
        // Leaves null members behind, so the facade's destructor has nothing left to release even
        // if another owner keeps the object longer.
        protocol = std::move(facade->_protocol);
        transport = std::move(facade->_transport);
    }
    // Released outside every lock; the transport closes its device.
    protocol.reset();
    transport.reset();
}

// Locks the facade and returns the lock still held. The caller must keep it in a named variable
// until the operation is over, because a discarded return value would unlock at once. Both checks
// throw out of the operation and are not turned into a result record.
std::unique_lock<std::mutex> ProtocolFacade::EnterOperation(char const* name) const
{
    std::unique_lock<std::mutex> facadeLock(_mutex);
    // Checked only after the mutex was obtained, since a thread may have waited here while
    // DestroyInstance() set the flag.
    if (_isBeingDestroyed.load()) {
        throw std::runtime_error("ProtocolFacade instance is being destroyed");
    }
    if (!_protocol || !_transport) {
        throw std::runtime_error("ProtocolFacade instance has invalid protocol or transport");
    }
    try {
        if (TraceEnabled()) {
            LogTrace(logger, kChannel, std::string("Facade: ") + name);
        }
    } catch (...) {
        // Only the two frame errors leave an operation; a lost trace line is not one.
    }
    return facadeLock;
}

// Common frame of the instance operations: enters, then runs the body with errors caught into the
// record. The body must not call another operation of the same facade, as the mutex is not
// recursive and the thread would wait for itself.
ProtocolCommandResult ProtocolFacade::RunOperation(
    char const* name, std::function<void(Protocol&, VelTransport::Transport&)> const& body) const
{
    std::unique_lock<std::mutex> const facadeLock = EnterOperation(name);
    // These references stay valid for the whole body, because DestroyInstance() needs the same
    // mutex to move the two objects out.
    Protocol& protocol = *_protocol;
    VelTransport::Transport& transport = *_transport;
    // The record is complete and traced before facadeLock goes out of scope, so another operation
    // on this reader cannot start in between.
    return RunCheckedFacadeFunction([&] { body(protocol, transport); });
}

// Runs a command without a result. The visitor is built inside the body, so an argument that its
// constructor rejects by throwing ends up in the record like a failed exchange.
template <typename Visitor, typename... Args>
ProtocolCommandResult ProtocolFacade::RunVisitor(char const* name, Args const&... args) const
{
    return RunOperation(name, [&](Protocol& protocol, VelTransport::Transport& transport) {
        // With no arguments, as for MifareWriterFormatCard(), the expanded form still defines an
        // object and does not declare a function.
        Visitor visitor(args...);
        protocol.Accept(visitor, transport);
    });
}

// Like RunVisitor(), but hands back what the visitor collected. The result comes before the
// visitor's constructor arguments in the call, so in GetQueuedId() information is the target and
// flags goes to the constructor.
template <typename Visitor, typename Result, typename... Args>
ProtocolCommandResult ProtocolFacade::RunVisitorInto(char const* name, Result& result, Args const&... args) const
{
    return RunOperation(name, [&](Protocol& protocol, VelTransport::Transport& transport) {
        Visitor visitor(args...);
        protocol.Accept(visitor, transport);
        // Reached only when Accept() returned normally; an exchange that throws leaves the
        // caller's object as it was.
        result = visitor.GetResult();
    });
}

// Replaces the source of delay objects for all facades. Passing an empty function brings back the
// plain TimeDelay.
void ProtocolFacade::SetTimeDelayFactory(TimeDelayFactory factory)
{
    std::lock_guard<std::mutex> lock(TimeDelayFactoryMutex());
    CurrentTimeDelayFactory() = std::move(factory);
}

// The factory is called with the mutex held, so it must not call SetTimeDelayFactory() or
// MakeTimeDelay() itself, or it would block on its own thread.
std::unique_ptr<VelCommon::TimeDelay> ProtocolFacade::MakeTimeDelay()
{
    std::lock_guard<std::mutex> lock(TimeDelayFactoryMutex());
    auto const& factory = CurrentTimeDelayFactory();
    return factory ? factory() : std::make_unique<VelCommon::TimeDelay>();
}

// Works without a handle and takes no facade lock, since it looks for attached readers and uses no
// open one.
ProtocolCommandResult ProtocolFacade::DiscoverUsbReaders(std::vector<VelCommon::ReaderDefinition>& readers)
{
    LogTrace(logger, kChannel, "Facade: DiscoverUsbReaders");
    return RunCheckedFacadeFunction([&] {
        std::vector<VelCommon::ReaderDefinition> found = UsbReaderFilter::DiscoverAttachedReaders();
        // The list is swapped in only after the discovery succeeded. An error leaves the caller's
        // list untouched, and a success replaces its old contents instead of adding to them.
        readers.swap(found);
    });
}

// Answers from the library itself, so no reader has to be open and no lock is taken.
ProtocolCommandResult ProtocolFacade::GetLibraryInfo(LibraryInfo& info)
{
    LogTrace(logger, kChannel, "Facade: GetLibraryInfo");
    info = BuildLibraryInfoStruct();
    // The zeroed record reports success. There is no visitor here whose failure would have to be
    // described.
    ProtocolCommandResult record;
    std::memset(&record, 0, sizeof(record));
    return record;
}

ProtocolCommandResult ProtocolFacade::GetLibraryInfoAsString(char* buffer, size_t bufferSize)
{
    LogTrace(logger, kChannel, "Facade: GetLibraryInfoAsString");
    return WriteProtocolLibraryInfoText(buffer, bufferSize);
}

ProtocolCommandResult ProtocolFacade::GetSupportedProtocols(std::vector<uint8_t>& protocols)
{
    LogTrace(logger, kChannel, "Facade: GetSupportedProtocols");
    // Fills the list without any reader, so the zeroed record below again stands for success.
    ListSupportedProtocols(protocols);
    ProtocolCommandResult record;
    std::memset(&record, 0, sizeof(record));
    return record;
}

// ---- Instance operations ----------------------------------------------------------------

namespace {

/// The text copy rule of the identity reads: the text and its terminator, or
/// nothing at all when it does not fit (a null buffer fits nothing).
void CopyTextOut(std::string const& text, char* buffer, size_t bufferSize, int line)
{
    // The terminator needs a byte of its own: "ABC" takes 4 bytes, and a buffer of 3 throws before
    // anything is written. The callers run this inside the operation body, so the error reaches
    // them as a record whose Line is the number passed in.
    if (buffer == nullptr || bufferSize < text.size() + 1) {
        throw ProtocolException("Input buffer is too small to hold the result.", "ProtocolFacade", line, "operator()");
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
}

/// Copies at most N - 1 characters of a bounded field and a terminator;
/// bytes after the terminator stay.
template <size_t N, size_t M>
void CopyField(char (&target)[N], char const (&source)[M])
{
    // The last byte of the target is kept for the terminator, so a source text of N or more
    // characters is cut to N - 1.
    size_t const n = std::min(VelCommon::BoundedLength(source), N - 1);
    std::memcpy(target, source, n);
    target[n] = '\0';
}

} // namespace

// Written out instead of using RunVisitorInto(): it enters the operation the same way, but its
// body returns the result, and information is passed separately to the result-taking form of
// RunCheckedFacadeFunction().
ProtocolCommandResult ProtocolFacade::GetActiveConfiguration(ActiveConfigurationInformation& information) const
{
    std::unique_lock<std::mutex> const facadeLock = EnterOperation("GetActiveConfiguration");
    Protocol& protocol = *_protocol;
    VelTransport::Transport& transport = *_transport;
    return RunCheckedFacadeFunction<ActiveConfigurationInformation>(
        [&] {
            GetActiveConfigurationVisitor visitor;
            protocol.Accept(visitor, transport);
            return visitor.GetResult();
        },
        information);
}

ProtocolCommandResult ProtocolFacade::SetActiveConfiguration(uint8_t configurationNumber) const
{
    return RunVisitor<SetActiveConfigurationVisitor>("SetActiveConfiguration", configurationNumber);
}

// Selects the configuration on the reader and then reads its five blocks under one lock, so no
// other operation of this facade can select another one in between. The selection stays in force
// afterwards, because the earlier one is neither read nor restored.
ProtocolCommandResult ProtocolFacade::GetConfiguration(uint8_t configurationNumber,
                                                       ReaderConfiguration& configuration) const
{
    return RunOperation("GetConfiguration", [&](Protocol& protocol, VelTransport::Transport& transport) {
        // Has to come before the block reads, since their visitors are given no configuration
        // number.
        SetActiveConfigurationVisitor active(configurationNumber);
        protocol.Accept(active, transport);
        GetConfigurationBlock1Visitor block1;
        protocol.Accept(block1, transport);
        GetConfigurationBlock2Visitor block2;
        protocol.Accept(block2, transport);
        GetConfigurationBlock3Visitor block3;
        protocol.Accept(block3, transport);
        GetConfigurationBlock4Visitor block4;
        protocol.Accept(block4, transport);
        GetConfigurationBlock5Visitor block5;
        protocol.Accept(block5, transport);
        // Assigned only after the last exchange. If reading block 4 throws, configuration still
        // holds the caller's old values in all five blocks, not a mix of old and new.
        configuration.Block1 = block1.GetResult();
        configuration.Block2 = block2.GetResult();
        configuration.Block3 = block3.GetResult();
        configuration.Block4 = block4.GetResult();
        configuration.Block5 = block5.GetResult();
    });
}

namespace {

// Selects the configuration and writes one block to it. The block visitor carries no configuration
// number, so the selection decides where the block goes. Both steps rely on the lock held by the
// calling operation, which keeps a different selection from slipping in between.
template <typename Visitor, typename Block>
void WriteBlock(Protocol& protocol, VelTransport::Transport& transport, uint8_t configurationNumber,
                Block const& block)
{
    SetActiveConfigurationVisitor active(configurationNumber);
    protocol.Accept(active, transport);
    Visitor visitor(block);
    protocol.Accept(visitor, transport);
}

} // namespace

// Unlike SetConfigurationBlock1(), the block reads take no configuration number and send no
// selection. They return the block of whichever configuration is active, so call
// SetActiveConfiguration() first when a certain one is wanted.
ProtocolCommandResult ProtocolFacade::GetConfigurationBlock1(ReaderConfigurationBlock1& block) const
{
    return RunVisitorInto<GetConfigurationBlock1Visitor>("GetConfigurationBlock1", block);
}

ProtocolCommandResult ProtocolFacade::GetConfigurationBlock2(ReaderConfigurationBlock2& block) const
{
    return RunVisitorInto<GetConfigurationBlock2Visitor>("GetConfigurationBlock2", block);
}

ProtocolCommandResult ProtocolFacade::GetConfigurationBlock3(ReaderConfigurationBlock3& block) const
{
    return RunVisitorInto<GetConfigurationBlock3Visitor>("GetConfigurationBlock3", block);
}

ProtocolCommandResult ProtocolFacade::GetConfigurationBlock4(ReaderConfigurationBlock4& block) const
{
    return RunVisitorInto<GetConfigurationBlock4Visitor>("GetConfigurationBlock4", block);
}

ProtocolCommandResult ProtocolFacade::GetConfigurationBlock5(ReaderConfigurationBlock5& block) const
{
    return RunVisitorInto<GetConfigurationBlock5Visitor>("GetConfigurationBlock5", block);
}

// Selects the configuration once and writes the five blocks in order. There is no rollback: if
// block 3 throws, blocks 1 and 2 have been sent and 4 and 5 are not tried. No WriteConfiguration
// is sent either, so that stays a separate call.
ProtocolCommandResult ProtocolFacade::SetConfiguration(uint8_t configurationNumber,
                                                       ReaderConfiguration const& configuration) const
{
    return RunOperation("SetConfiguration", [&](Protocol& protocol, VelTransport::Transport& transport) {
        SetActiveConfigurationVisitor active(configurationNumber);
        protocol.Accept(active, transport);
        SetConfigurationBlock1Visitor block1(configuration.Block1);
        protocol.Accept(block1, transport);
        SetConfigurationBlock2Visitor block2(configuration.Block2);
        protocol.Accept(block2, transport);
        SetConfigurationBlock3Visitor block3(configuration.Block3);
        protocol.Accept(block3, transport);
        SetConfigurationBlock4Visitor block4(configuration.Block4);
        protocol.Accept(block4, transport);
        SetConfigurationBlock5Visitor block5(configuration.Block5);
        protocol.Accept(block5, transport);
    });
}

// Changes the active configuration as a side effect, because WriteBlock() selects
// configurationNumber and leaves it selected. The other single block writes do the same.
ProtocolCommandResult ProtocolFacade::SetConfigurationBlock1(uint8_t configurationNumber,
                                                             ReaderConfigurationBlock1 const& block) const
{
    return RunOperation("SetConfigurationBlock1", [&](Protocol& p, VelTransport::Transport& t) {
        // Only the visitor type is named; the block type is deduced from the argument and must be
        // one that the visitor's constructor accepts.
        WriteBlock<SetConfigurationBlock1Visitor>(p, t, configurationNumber, block);
    });
}

ProtocolCommandResult ProtocolFacade::SetConfigurationBlock2(uint8_t configurationNumber,
                                                             ReaderConfigurationBlock2 const& block) const
{
    return RunOperation("SetConfigurationBlock2", [&](Protocol& p, VelTransport::Transport& t) {
        WriteBlock<SetConfigurationBlock2Visitor>(p, t, configurationNumber, block);
    });
}

ProtocolCommandResult ProtocolFacade::SetConfigurationBlock3(uint8_t configurationNumber,
                                                             ReaderConfigurationBlock3 const& block) const
{
    return RunOperation("SetConfigurationBlock3", [&](Protocol& p, VelTransport::Transport& t) {
        WriteBlock<SetConfigurationBlock3Visitor>(p, t, configurationNumber, block);
    });
}

ProtocolCommandResult ProtocolFacade::SetConfigurationBlock4(uint8_t configurationNumber,
                                                             ReaderConfigurationBlock4 const& block) const
{
    return RunOperation("SetConfigurationBlock4", [&](Protocol& p, VelTransport::Transport& t) {
        WriteBlock<SetConfigurationBlock4Visitor>(p, t, configurationNumber, block);
    });
}

ProtocolCommandResult ProtocolFacade::SetConfigurationBlock5(uint8_t configurationNumber,
                                                             ReaderConfigurationBlock5 const& block) const
{
    return RunOperation("SetConfigurationBlock5", [&](Protocol& p, VelTransport::Transport& t) {
        WriteBlock<SetConfigurationBlock5Visitor>(p, t, configurationNumber, block);
    });
}

// Separate from the Set calls, so several blocks can be changed first and then stored with a
// single command.
ProtocolCommandResult ProtocolFacade::WriteConfiguration(uint8_t writeLuidToFlash) const
{
    return RunVisitor<WriteConfigurationVisitor>("WriteConfiguration", writeLuidToFlash);
}

ProtocolCommandResult ProtocolFacade::CopyConfiguration(ConfigurationLocation source,
                                                        ConfigurationLocation destination, uint8_t third,
                                                        uint8_t fourth) const
{
    return RunVisitor<CopyConfigurationVisitor>("CopyConfiguration", source, destination, third, fourth);
}

// Cannot use RunVisitor(), which passes its arguments as const references: the delay object is
// owned by a unique pointer and has to be moved into the visitor.
ProtocolCommandResult ProtocolFacade::LoadStoredDefaults() const
{
    return RunOperation("LoadStoredDefaults", [&](Protocol& protocol, VelTransport::Transport& transport) {
        // Asking MakeTimeDelay() here lets a factory set through SetTimeDelayFactory() replace the
        // real waiting. An error thrown by that factory is caught into the record as well.
        LoadStoredDefaultsVisitor visitor(MakeTimeDelay());
        protocol.Accept(visitor, transport);
    });
}

ProtocolCommandResult ProtocolFacade::GetExtendedConfiguration(VelCommon::ExtendedConfiguration& configuration) const
{
    return RunVisitorInto<GetExtendedConfigurationVisitor>("GetExtendedConfiguration", configuration);
}

ProtocolCommandResult ProtocolFacade::SetExtendedConfiguration(VelCommon::ExtendedConfiguration const& configuration,
                                                               VelCommon::HashData const& hashData) const
{
    // The facade's entry trace carries the operation name only, so neither the configuration nor
    // the hash parts are written to the log by it.
    return RunVisitor<SetExtendedConfigurationVisitor>("SetExtendedConfiguration", configuration, hashData);
}

// Sends nothing to the reader: the answer comes from the definition held by the transport, and the
// protocol stays unused. It still enters as an operation, so it waits for a running one and fails
// once the facade is being destroyed.
ProtocolCommandResult ProtocolFacade::GetDeviceId(VelCommon::DeviceId& deviceId) const
{
    return RunOperation("GetDeviceId", [&](Protocol&, VelTransport::Transport& transport) {
        VelCommon::ReaderDefinition const definition = transport.GetReaderDefinition();
        deviceId.VendorId = definition.DeviceId.VendorId;
        deviceId.ProductId = definition.DeviceId.ProductId;
        // Copied as bounded text because the target is a fixed array; text that does not fit is
        // cut and still terminated.
        CopyField(deviceId.SerialNumber, definition.DeviceId.SerialNumber);
        CopyField(deviceId.UsbPath, definition.DeviceId.UsbPath);
    });
}

ProtocolCommandResult ProtocolFacade::GetControlFirmwareVersion(MicrocontrollerFirmwareVersion& version,
                                                                FirmwareVersionModuleType moduleType) const
{
    // Only moduleType reaches the visitor's constructor; version is the place for the result.
    return RunVisitorInto<GetControlFirmwareVersionVisitor>("GetControlFirmwareVersion", version, moduleType);
}

ProtocolCommandResult ProtocolFacade::GetRadioFirmwareVersion(MicrocontrollerFirmwareVersion& version,
                                                              FirmwareVersionModuleType moduleType) const
{
    return RunVisitorInto<GetRadioFirmwareVersionVisitor>("GetRadioFirmwareVersion", version, moduleType);
}

ProtocolCommandResult ProtocolFacade::GetBluetoothFirmwareVersion(BluetoothFirmwareVersion& version,
                                                                  FirmwareVersionModuleType moduleType) const
{
    return RunVisitorInto<GetBluetoothFirmwareVersionVisitor>("GetBluetoothFirmwareVersion", version, moduleType);
}

// One visitor class serves the three SAM kinds: the constructor number picks the kind and a
// matching getter decodes the reply. The pairs used here are 1 with NXP, 0 with HID SE and 3 with
// Felica, so a change to one half needs the other half changed too.
ProtocolCommandResult ProtocolFacade::GetNxpAvxSamFirmwareVersion(NxpSamFirmwareVersion& version) const
{
    return RunOperation("GetNxpAvxSamFirmwareVersion", [&](Protocol& protocol, VelTransport::Transport& transport) {
        GetSamFirmwareVersionVisitor visitor(1);
        protocol.Accept(visitor, transport);
        version = visitor.GetNxpSamFirmwareVersion();
    });
}

ProtocolCommandResult ProtocolFacade::GetHidSeSamFirmwareVersion(HidSeSamFirmwareVersion& version) const
{
    // The trace line has always carried this spelling; log readers match on it.
    return RunOperation("GetHideSeSamFirmwareVersion", [&](Protocol& protocol, VelTransport::Transport& transport) {
        GetSamFirmwareVersionVisitor visitor(0);
        protocol.Accept(visitor, transport);
        version = visitor.GetHidSeSamFirmwareVersion();
    });
}

ProtocolCommandResult ProtocolFacade::GetFelicaSamFirmwareVersion(FelicaSamFirmwareVersion& version) const
{
    return RunOperation("GetFelicaSamFirmwareVersion", [&](Protocol& protocol, VelTransport::Transport& transport) {
        GetSamFirmwareVersionVisitor visitor(3);
        protocol.Accept(visitor, transport);
        version = visitor.GetFelicaSamFirmwareVersion();
    });
}

// Reads the text completely before looking at the buffer. A buffer that is too small therefore
// costs a full exchange and then gives an error record, with the buffer unchanged. GetPartNumber()
// and GetString() work the same way.
ProtocolCommandResult ProtocolFacade::GetESN(char* buffer, size_t bufferSize) const
{
    return RunOperation("GetESN", [&](Protocol& protocol, VelTransport::Transport& transport) {
        GetESNVisitor visitor;
        protocol.Accept(visitor, transport);
        CopyTextOut(visitor.GetResult(), buffer, bufferSize, 958);
    });
}

ProtocolCommandResult ProtocolFacade::GetPartNumber(char* buffer, size_t bufferSize) const
{
    return RunOperation("GetPartNumber", [&](Protocol& protocol, VelTransport::Transport& transport) {
        GetPartNumberVisitor visitor;
        protocol.Accept(visitor, transport);
        CopyTextOut(visitor.GetResult(), buffer, bufferSize, 978);
    });
}

ProtocolCommandResult ProtocolFacade::GetString(char* buffer, size_t bufferSize, GetStringIndex index) const
{
    return RunOperation("GetString", [&](Protocol& protocol, VelTransport::Transport& transport) {
        GetStringVisitor visitor(index);
        protocol.Accept(visitor, transport);
        CopyTextOut(visitor.GetResult(), buffer, bufferSize, 1053);
    });
}

ProtocolCommandResult ProtocolFacade::GetInstalledHardware(InstalledHardwareInformation& information) const
{
    return RunVisitorInto<GetInstalledHardwareVisitor>("GetInstalledHardware", information);
}

ProtocolCommandResult ProtocolFacade::GetSupportedCards(std::vector<uint16_t>& cardTypes) const
{
    return RunOperation("GetSupportedCards", [&](Protocol& protocol, VelTransport::Transport& transport) {
        GetSupportedCardsVisitor visitor;
        protocol.Accept(visitor, transport);
        std::vector<uint16_t> codes = visitor.GetResult();
        // Replaces the caller's list as a whole and only after a successful read, so old entries
        // are neither kept nor mixed with new ones.
        cardTypes.swap(codes);
    });
}

ProtocolCommandResult ProtocolFacade::GetSystemUptime(uint32_t& uptime) const
{
    return RunVisitorInto<GetSystemUptimeVisitor>("GetSystemUptime", uptime);
}

ProtocolCommandResult ProtocolFacade::Beep(uint8_t count, BEEP_DURATION duration) const
{
    return RunVisitor<BeepVisitor>("Beep", count, duration);
}

ProtocolCommandResult ProtocolFacade::GetBeeperVolume(BeepVolume& volume) const
{
    return RunVisitorInto<GetBeeperVolumeVisitor>("GetBeeperVolume", volume);
}

ProtocolCommandResult ProtocolFacade::SetBeeperVolume(BeepVolume volume) const
{
    return RunVisitor<SetBeeperVolumeVisitor>("SetBeeperVolume", volume);
}

ProtocolCommandResult ProtocolFacade::GetLuid(LuidResponseInformation& luid) const
{
    return RunVisitorInto<GetLuidVisitor>("GetLuid", luid);
}

ProtocolCommandResult ProtocolFacade::SetLuid(uint16_t luid) const
{
    return RunVisitor<SetLuidVisitor>("SetLuid", luid);
}

// The state goes both ways: its value on entry is handed to the visitor, and the visitor's result
// overwrites it after a successful exchange. A caller that still needs the requested state
// afterwards has to keep a copy.
ProtocolCommandResult ProtocolFacade::ConfigureModuleState(ReaderModuleAction action, ReaderModuleId moduleId,
                                                           ReaderModuleState& state) const
{
    return RunVisitorInto<ConfigureModuleStateVisitor>("ConfigureModuleState", state, action, moduleId, state);
}

ProtocolCommandResult ProtocolFacade::GetBaudRate(SerialReaderBaudRate& baudRate) const
{
    return RunVisitorInto<GetBaudRateVisitor>("GetBaudRate", baudRate);
}

ProtocolCommandResult ProtocolFacade::SetBaudRate(SerialReaderBaudRate baudRate) const
{
    return RunVisitor<SetBaudRateVisitor>("SetBaudRate", baudRate);
}

ProtocolCommandResult ProtocolFacade::GetBleConfiguration(BleConfiguration& configuration) const
{
    return RunVisitorInto<GetBleConfigurationVisitor>("GetBleConfiguration", configuration);
}

ProtocolCommandResult ProtocolFacade::SetBleConfiguration(BleConfiguration const& configuration) const
{
    return RunVisitor<SetBleConfigurationVisitor>("SetBleConfiguration", configuration);
}

ProtocolCommandResult ProtocolFacade::GetTransparentModeStatus(TransparentModeStatusInformation& status) const
{
    return RunVisitorInto<GetTransparentModeStatusVisitor>("GetTransparentModeStatus", status);
}

ProtocolCommandResult ProtocolFacade::EnableTransparentMode(bool enable) const
{
    return RunVisitor<EnableTransparentModeVisitor>("EnableTransparentMode", enable);
}

// Copies the card data into the caller's buffer without reporting how many bytes were written, so
// the caller has to work that out from the size it asked for.
ProtocolCommandResult ProtocolFacade::GetCardData(GetCardDataSizeParameters size, uint8_t* buffer,
                                                  size_t bufferSize) const
{
    return RunOperation("GetCardData", [&](Protocol& protocol, VelTransport::Transport& transport) {
        GetCardDataVisitor visitor(size);
        protocol.Accept(visitor, transport);
        std::vector<uint8_t> const data = visitor.GetResult();
        // No data counts as success. The buffer is then neither checked nor touched, so even a
        // null buffer gives no error here, and a caller that must notice this case has to prepare
        // the buffer beforehand.
        if (data.empty()) {
            return;
        }
        // Compares with the bytes really received, not with the 32 named in the message: 8 bytes
        // fit a buffer of 8 and fail with one of 7.
        if (buffer == nullptr || data.size() > bufferSize) {
            throw ProtocolException(
                "Input buffer is too small to hold the result. This command requires at least 32 bytes.",
                "ProtocolFacade", 1142, "operator()");
        }
        std::memcpy(buffer, data.data(), data.size());
    });
}

ProtocolCommandResult ProtocolFacade::GetCardBitCount(uint8_t& bitCount) const
{
    return RunOperation("GetCardBitCount", [&](Protocol& protocol, VelTransport::Transport& transport) {
        // The bit count read carries no size; the visitor still checks one.
        GetCardBitCountVisitor visitor(GetCardDataSizeParameters::EightBytes);
        protocol.Accept(visitor, transport);
        bitCount = visitor.GetResult();
    });
}

ProtocolCommandResult ProtocolFacade::GetCardReadPayload(GetCardDataSizeParameters size,
                                                         CardReadPayload& payload) const
{
    return RunVisitorInto<GetCardReadPayloadVisitor>("GetCardReadPayload", payload, size);
}

ProtocolCommandResult ProtocolFacade::GetQueuedId(QueuedIdFlagParameters const& flags,
                                                  QueuedIdInformation& information) const
{
    return RunVisitorInto<GetQueuedIdVisitor>("GetQueuedId", information, flags);
}

ProtocolCommandResult ProtocolFacade::GetCardAnalyzerStatus(CardAnalyzerStatus& status) const
{
    return RunVisitorInto<GetCardAnalyzerStatusVisitor>("GetCardAnalyzerStatus", status);
}

ProtocolCommandResult ProtocolFacade::SetCardAnalyzerControl(CardAnalyzerControlParameter parameter) const
{
    return RunVisitor<SetCardAnalyzerControlVisitor>("SetCardAnalyzerControl", parameter);
}

// The card count goes to the visitor, and cards takes the size of the visitor's result, so it
// needs no sizing beforehand. On an error it keeps its old entries.
ProtocolCommandResult ProtocolFacade::GetCardAnalyzerData(std::vector<CardAnalyzerData>& cards,
                                                          uint8_t cardCount) const
{
    return RunOperation("GetCardAnalyzerData", [&](Protocol& protocol, VelTransport::Transport& transport) {
        GetCardAnalyzerDataVisitor visitor(cardCount);
        protocol.Accept(visitor, transport);
        std::vector<CardAnalyzerData> records = visitor.GetResult();
        cards.swap(records);
    });
}

ProtocolCommandResult ProtocolFacade::GetMifareWriterStatus(MifareWriterStatus& status) const
{
    return RunVisitorInto<GetMifareWriterStatusVisitor>("GetMifareWriterStatus", status);
}

ProtocolCommandResult ProtocolFacade::MifareWriterCreateAid(MifareWriterAidInformation const& information) const
{
    return RunVisitor<MifareWriterCreateAidVisitor>("MifareWriterCreateAid", information);
}

ProtocolCommandResult ProtocolFacade::MifareWriterFormatCard() const
{
    return RunVisitor<MifareWriterFormatCardVisitor>("MifareWriterFormatCard");
}

ProtocolCommandResult ProtocolFacade::MifareWriterChangeKey(MifareWriterKeyInformation const& information) const
{
    return RunVisitor<MifareWriterChangeKeyVisitor>("MifareWriterChangeKey", information);
}

ProtocolCommandResult ProtocolFacade::MifareWriterCreateFile(MifareWriterFileInformation const& information) const
{
    return RunVisitor<MifareWriterCreateFileVisitor>("MifareWriterCreateFile", information);
}

// Reads into a local vector, trims it and only then swaps it in, so data changes on success alone.
ProtocolCommandResult ProtocolFacade::GetBlob(VelCommon::BlobHeader const& header, std::vector<uint8_t>& data) const
{
    return RunOperation("GetBlob", [&](Protocol& protocol, VelTransport::Transport& transport) {
        GetBlobVisitor visitor(header);
        protocol.Accept(visitor, transport);
        std::vector<uint8_t> bytes = visitor.GetResult();
        // The reader sends whole words; the caller asked for DataLength bytes.
        if (bytes.size() > header.DataLength) {
            bytes.resize(header.DataLength);
        }
        data.swap(bytes);
    });
}

ProtocolCommandResult ProtocolFacade::SetBlob(VelCommon::BlobHeader const& header,
                                              std::vector<uint8_t> const& data) const
{
    return RunVisitor<SetBlobVisitor>("SetBlob", header, data);
}

// There is no requested length here, unlike in GetBlob(), so the visitor's bytes are passed on
// untrimmed.
ProtocolCommandResult ProtocolFacade::GetBleBlob(VelCommon::BleDataType type, std::vector<uint8_t>& data) const
{
    return RunOperation("GetBleBlob", [&](Protocol& protocol, VelTransport::Transport& transport) {
        GetBleBlobVisitor visitor(type);
        protocol.Accept(visitor, transport);
        std::vector<uint8_t> bytes = visitor.GetResult();
        data.swap(bytes);
    });
}

ProtocolCommandResult ProtocolFacade::SetBleBlob(VelCommon::BleDataType type, std::vector<uint8_t> const& data) const
{
    return RunVisitor<SetBleBlobVisitor>("SetBleBlob", type, data);
}

ProtocolCommandResult ProtocolFacade::EnableBootloaderMode(BootloaderModule module) const
{
    return RunVisitor<EnableBootloaderModeVisitor>("EnableBootloaderMode", module);
}

// Holds the facade lock for the whole upgrade, so other operations on this reader and
// DestroyInstance() wait until it has ended. The stream argument is null because the image is
// named by file here.
ProtocolCommandResult ProtocolFacade::UpgradeFirmware(char const* firmwareFileName) const
{
    return RunOperation("UpgradeFirmware", [&](Protocol& protocol, VelTransport::Transport& transport) {
        // No name at all is reported like an empty one, by the visitor's own check.
        UpgradeFirmwareVisitor visitor(nullptr, firmwareFileName == nullptr ? std::string() : firmwareFileName, 1);
        protocol.Accept(visitor, transport);
    });
}

// Goes straight to the transport and bypasses the protocol, so no visitor builds or checks the
// bytes. The caller's own payload object is passed, not a copy.
ProtocolCommandResult ProtocolFacade::Transmit(VelTransport::TransportPayload& payload) const
{
    return RunOperation("Transmit",
                        [&](Protocol&, VelTransport::Transport& transport) { transport.transmit(payload); });
}

// Raw counterpart of Transmit(): the payload describes the wanted read on entry and holds the
// received bytes afterwards.
ProtocolCommandResult ProtocolFacade::Receive(VelTransport::TransportPayload& payload) const
{
    return RunOperation("Receive", [&](Protocol&, VelTransport::Transport& transport) {
        // Work on a copy so a failed read leaves the caller's payload as it was.
        VelTransport::TransportPayload request = payload;
        std::vector<uint8_t> bytes = transport.receive(request);
        // Only the data is replaced. Changes the transport makes to the request stay in the copy,
        // so the payload's other fields keep the caller's values and may not match the bytes
        // received.
        payload.data.swap(bytes);
    });
}

// Takes the lock directly instead of calling EnterOperation(), so a facade that is being destroyed
// does not make it throw. It waits for a running operation and returns 0 once the transport has
// been moved out.
VelCommon::ProtocolType ProtocolFacade::GetProtocolType() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _transport ? _transport->GetReaderDefinition().ProtocolType : static_cast<VelCommon::ProtocolType>(0);
}

} // namespace VelProtocol
