#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "ProtocolCommandResult.h"
#include "ReaderCapability.h"
#include "ReaderDefinition.h"
#include "ReaderException.h"
#include "ReaderMetadataStruct.h"
#include "VelmoraExport.h"

namespace VelProtocol {
class ProtocolFacade;
}

namespace Vel {

class GetCardDataCallbackHandler;
class ReaderCapabilityProfile;

/// Base of every reader object, and the process-wide registry of open readers.
///
/// A handle is the reader's own address. The registry owns the readers: a
/// reader is deleted only by DestroyInstance. Each reader owns its credential
/// handler (poll and dispatch threads) and its capability profile, and
/// releases its protocol facade by handle.
///
/// Threads. Host threads may call in concurrently. The registry mutex is held
/// for a whole CreateReaderInstance (connection attempts included) and briefly
/// by GetInstance and DestroyInstance; it is taken before the facade
/// registry's and never while a reader mutex is held. The reader mutex
/// serialises Init, the metadata operations, the start of polling and the
/// release of profile and facade; it is taken before the facade's own mutex.
/// An operation gate keeps the profile and the facade alive while anyone uses
/// them: capability-checked operations (the credential poller's reads
/// included) hold it shared, Close, DestroyInstance and the replacement of the
/// profile or the metadata hold it exclusively. The metadata is gathered into
/// a local record and published whole, so no reader of it ever sees a
/// gathering half done. A profile that Init replaces, or Close releases, is
/// kept until the reader goes, since a host may still hold a reference to it.
class VEL_API AbstractReader {
public:
    AbstractReader(void* facade, void* facadeHandle);
    virtual ~AbstractReader();
    AbstractReader(AbstractReader const&) = delete;
    AbstractReader& operator=(AbstractReader const&) = delete;

    /// Opens a reader: creates and connects its protocol facade (a USB reader
    /// makes up to retryCount open attempts, 500 ms apart, all under the
    /// registry mutex; a negative count counts as 0), builds the reader and
    /// registers it. Returns the handle; throws ReaderException on failure.
    static void* CreateReaderInstance(VelCommon::ReaderDefinition const& definition, int retryCount);
    /// Closes a reader: unregisters it, stops its credential threads, releases
    /// profile and facade and deletes it. A null, unknown or already closed
    /// handle is ignored. Refused with ReaderException, before anything
    /// changes, when called from inside one of that reader's own credential
    /// callbacks (the dispatch thread cannot wait for itself).
    static void DestroyInstance(void* handle);
    /// The registered reader, or null for a null or unregistered handle. The
    /// registry lock is not held while the caller uses the reader.
    static AbstractReader* GetInstance(void* handle);

    /// Releases the capability profile and the facade; the reader stays
    /// registered and its credential threads keep running (their reads then
    /// fail and are logged). Only DestroyInstance remains useful afterwards.
    virtual void Close();
    /// Gathers the metadata.
    virtual void Init();
    /// The capability profile, owned by the reader; throws ReaderException
    /// "Reader capability profile not initialized. Call Init() first." while
    /// there is none. The profile object stays valid until the reader is
    /// destroyed, even after Init replaced it or Close released it. Its checks
    /// read the reader's metadata; they must not overlap Init or
    /// RefreshMetadata on another thread (the reader's own operations take
    /// care of that themselves).
    virtual ReaderCapabilityProfile const& GetReaderCapabilityProfile() const;

    /// Gathers the metadata again.
    void RefreshMetadata();
    /// A copy of the metadata; gathers first when forced or when nothing has
    /// been gathered yet.
    ReaderMetadataStruct GetMetadataStruct(bool forceRefresh);

protected:
    using CapabilityBody = std::function<ProtocolCommandResult(VelProtocol::ProtocolFacade&)>;

    /// The frame of every capability-checked operation: the profile must exist,
    /// a trace line names the operation, the profile must grant every required
    /// capability, then the body runs its facade operations and a failed
    /// record becomes ReaderException "Operation '<name>' failed". Holds the
    /// operation gate shared throughout, so profile and facade stay alive.
    /// A body must not call another capability-checked operation.
    VEL_HIDDEN void ExecuteWithCapabilityCheck(char const* operationName, std::initializer_list<ReaderCapability> required,
                                    CapabilityBody const& body) const;

    /// The profile, or ReaderException while there is none. Caller holds the
    /// operation gate or the reader mutex.
    ReaderCapabilityProfile& GetCapabilityProfile() const;

    /// A consistent copy of the metadata as last published, taken without the
    /// reader mutex; safe from any thread, also while a gathering runs.
    ReaderMetadataStruct MetadataSnapshot() const;

    /// The gathering itself, into the given record; the caller holds the reader
    /// mutex and publishes the record afterwards.
    void PopulateMetadata(ReaderMetadataStruct& metadata) const;

    /// Replaces the capability profile with a default profile bound to this
    /// reader's metadata and facade. Caller holds the reader mutex.
    void InstallDefaultProfileLocked();

    /// The facade, or null after Close or DestroyInstance. Caller holds the
    /// operation gate or the reader mutex.
    VEL_HIDDEN VelProtocol::ProtocolFacade* FacadeLocked() const { return _facade.get(); }

    bool IsBeingDestroyed() const { return _isBeingDestroyed.load(); }

    /// Whether the profile grants the capability, checked with the operation
    /// gate held shared; the missing-profile ReaderException when there is
    /// none. Logs nothing. Not from inside a capability-checked body (the gate
    /// is held there already: use GetCapabilityProfile).
    bool IsProfileCapableOf(ReaderCapability capability) const;

    std::unique_ptr<GetCardDataCallbackHandler> _credentialHandler;
    mutable std::mutex _readerMutex;

private:
    // Lets the library's own tests reach the credential handler of a
    // registered reader.
    friend class AbstractReaderTestAccess;

    enum class MetadataCaller { Init, Refresh, Lazy };

    /// The shared frame of Init, RefreshMetadata and GetMetadataStruct.
    ReaderMetadataStruct GatherMetadata(MetadataCaller caller, bool forceRefresh);
    /// Publishes a gathered record: exclusive gate (profile rules read the
    /// record under the shared gate) and the metadata lock (snapshots).
    void PublishMetadata(ReaderMetadataStruct const& metadata);
    /// Releases profile and facade; caller holds the reader mutex.
    void ReleaseProfileAndFacadeLocked();

    std::shared_ptr<ReaderCapabilityProfile> _capabilityProfile;
    /// Profiles replaced or released, kept until the reader goes.
    std::vector<std::shared_ptr<ReaderCapabilityProfile>> _retiredProfiles;
    /// The published metadata. Written only with the exclusive gate and the
    /// metadata lock held; read under either.
    ReaderMetadataStruct _metadata;
    mutable std::mutex _metadataMutex;
    uint64_t _facadeHandle;
    bool _metadataLoaded;
    std::shared_ptr<VelProtocol::ProtocolFacade> _facade;
    mutable std::shared_mutex _operationGate;
    std::atomic<bool> _isBeingDestroyed;

    static std::unordered_map<void*, AbstractReader*> _instances;
    static std::mutex _instancesMutex;
};

} // namespace Vel
