#pragma once

#include <cstdint>
#include <vector>

namespace VelTransport {
class Transport;
}

namespace VelProtocol {

/// One reader operation in one wire protocol.
///
/// A command hands out its request phrases one at a time, says after each
/// whether a reply follows and how long it is, and takes the replies back one
/// at a time; `Execute` drives that exchange over a transport. Because
/// `HasCommandPhrase` is asked again after every phrase, a class may decide how
/// many phrases it sends from the replies it already has (paged reads).
///
/// After `Execute` the caller runs the class's own checks and getters
/// (`ValidateResponse`, `GetResult`, `ParseResult`), which read the stored
/// replies. A command lives for one operation on one thread; it is not
/// synchronised and is not meant to be executed twice.
class Command {
public:
    Command() = default;
    virtual ~Command();
    Command(Command const&) = delete;
    Command& operator=(Command const&) = delete;

    /// Sets both counters to 0 and drops every stored reply.
    virtual void Reset();
    /// True while another request phrase is to be sent.
    virtual bool HasCommandPhrase() const = 0;
    /// Builds the next request phrase and counts it.
    virtual std::vector<uint8_t> NextCommandPhrase() = 0;
    /// Takes one reply: keeps and counts it (some classes check it here).
    virtual void AddResponsePhrase(std::vector<uint8_t> const& phrase) = 0;
    /// True when a reply is to be read after the phrase just sent.
    virtual bool ExpectsResponsePhrase() const = 0;
    /// Number of bytes to ask the transport for per reply.
    virtual uint16_t GetResponsePhraseSize() const;
    /// Runs the whole exchange: every phrase goes out through `transmit` as a
    /// feature report (type 3), and every expected reply is read through
    /// `receive` and handed to `AddResponsePhrase`. Whatever the phrase
    /// operations or the transport throw ends the loop unchanged; the replies
    /// received up to then stay stored.
    virtual void Execute(VelTransport::Transport& transport);
    /// Number of stored replies.
    virtual uint32_t GetResponsePhraseCount() const;

    /// The stored replies in arrival order.
    std::vector<std::vector<uint8_t>> const& GetResponsePhrases() const { return responsePhrases_; }

protected:
    /// True when the phrase about to be sent carries key material, so the
    /// transport logs only its length. Asked after `NextCommandPhrase`.
    virtual bool IsCommandPhraseSecret() const;

    /// The usual `AddResponsePhrase`: keep a copy of the reply and count it.
    void StoreResponsePhrase(std::vector<uint8_t> const& phrase);

    /// Phrases handed out so far; many classes use it as their phrase index.
    int32_t commandPhrasesHandedOut_ = 0;
    /// The replies kept by `AddResponsePhrase`, in arrival order.
    std::vector<std::vector<uint8_t>> responsePhrases_;
    /// Replies taken by `AddResponsePhrase`, kept or not.
    int32_t responsePhrasesAdded_ = 0;
};

} // namespace VelProtocol
