/* A host application in C: lists the attached USB readers, opens a reader,
 * initialises it, prints what it reports about itself, then prints every card
 * presented to it until it is told to stop.
 *
 *   velmora_host                 a simulated SerialBinary reader on a
 *                                pseudo-terminal; three cards are presented
 *   velmora_host /dev/ttyUSB0    a SerialBinary reader on that serial port
 *   velmora_host <bus path>      the attached USB reader at that USB bus path
 *   velmora_host <serial number> the attached USB reader with that serial number
 *
 * With a real reader it waits for cards until interrupted (Ctrl-C).
 *
 * Exit status: 0 done; 1 wrong usage; 2 no such reader; 3 permission denied
 * on the device; 4 a library call failed (its message, file, line and
 * function are printed); 5 the simulated reader could not be started; 6 the
 * simulated cards did not all arrive. */

#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <Velmora.h>

/* check_serial_port, run_reader and run_simulated return these values, and main passes them on as
   the process status. EXIT_DONE also serves inside the program as "the check passed, go on". */
enum {
    EXIT_DONE = 0,
    EXIT_USAGE = 1,
    EXIT_NO_READER = 2,
    EXIT_PERMISSION = 3,
    EXIT_LIBRARY = 4,
    EXIT_SIMULATOR = 5,
    EXIT_CARDS_MISSING = 6
};

/* Written by the signal handler and polled by the waiting loops. volatile sig_atomic_t makes the
   store valid inside a handler and forces each loop test to read it again. */
static volatile sig_atomic_t g_stop = 0;

/* Just records the request. The loops in run_reader see the flag and leave by the normal path, so
   the reader is still unsubscribed and closed after Ctrl-C. */
static void on_signal(int signal_number)
{
    (void)signal_number;
    g_stop = 1;
}

/* ---- Cards, delivered on the reader's dispatch thread ------------------- */

static pthread_mutex_t g_cards_mutex = PTHREAD_MUTEX_INITIALIZER;
/* Read and written under g_cards_mutex, because cards arrive on another thread than the one that
   waits for them. */
static unsigned g_cards_seen = 0;

static void on_card(uint8_t const* data, uint32_t bit_count)
{
    /* Rounds the bits up to whole bytes: 24 bits give 31 / 8 = 3 bytes, and 26 bits give 33 / 8 =
       4, so the last two bits are not dropped. */
    uint32_t bytes = (bit_count + 7u) / 8u;
    uint32_t i;
    /* A card reported with zero bits still prints one byte, so the line has some data in it. */
    if (bytes == 0) {
        bytes = 1;
    }
    /* Bounds the loop below to VEL_CARD_DATA_BYTES, whatever bit count is reported. */
    if (bytes > VEL_CARD_DATA_BYTES) {
        bytes = VEL_CARD_DATA_BYTES;
    }
    /* The lock covers the printing as well as the count. A thread that sees the new count in
       cards_seen therefore knows that this card's line has already been flushed. */
    pthread_mutex_lock(&g_cards_mutex);
    printf("card: ");
    for (i = 0; i < bytes; ++i) {
        printf("%02X", data[i]);
    }
    printf(" (%u bits)\n", (unsigned)bit_count);
    fflush(stdout);
    ++g_cards_seen;
    pthread_mutex_unlock(&g_cards_mutex);
}

/* Takes a snapshot under the lock. run_reader compares two snapshots to learn whether a card has
   arrived in between. */
static unsigned cards_seen(void)
{
    unsigned count;
    pthread_mutex_lock(&g_cards_mutex);
    count = g_cards_seen;
    pthread_mutex_unlock(&g_cards_mutex);
    return count;
}

/* Splits the time because tv_nsec must stay below one billion: 1500 ms becomes 1 s and 500000000
   ns. A signal can end nanosleep early, and the rest is not slept, which lets the calling loop
   test g_stop sooner. */
static void sleep_ms(long ms)
{
    struct timespec pause;
    pause.tv_sec = ms / 1000;
    pause.tv_nsec = (ms % 1000) * 1000000L;
    nanosleep(&pause, NULL);
}

/* ---- Reporting ---------------------------------------------------------- */

static void report(VelResult const* result, char const* what)
{
    /* Prints the library's own failure first and, when the record carries one, the protocol
       layer's failure below it. Call this before the record is passed to another library call,
       which may overwrite it. */
    int32_t line;
    memcpy(&line, &result->Line, sizeof line); /* unaligned in the packed record */
    fprintf(stderr, "error: %s failed: %s\n", what, result->Message);
    fprintf(stderr, "       at %s:%d in %s", result->File, (int)line, result->Function);
    if (result->ExceptionType[0] != '\0') {
        fprintf(stderr, " (%s)", result->ExceptionType);
    }
    fprintf(stderr, "\n");
    if (result->HasProtocolException) {
        int32_t protocol_line;
        memcpy(&protocol_line, &result->ProtocolLine, sizeof protocol_line);
        fprintf(stderr, "       protocol: %s\n       at %s:%d in %s (%s)\n", result->ProtocolMessage,
                result->ProtocolFile, (int)protocol_line, result->ProtocolFunction, result->ProtocolExceptionType);
    }
}

/* Skips the line when the reader did not report this version, so the four bytes are read only if
   their flag is set. */
static void print_version(char const* name, uint8_t const* version, bool present)
{
    if (present) {
        printf("  %-22s %u.%u.%u.%u\n", name, version[0], version[1], version[2], version[3]);
    }
}

/* Each byte is widened to uint32_t before the shift, because a byte of 0x80 or more shifted by 24
   as a plain int would overflow the sign bit. The bytes 01 02 00 00 give 1 + 2 * 256 = 513. */
static uint32_t little_endian32(uint8_t const* bytes)
{
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) | ((uint32_t)bytes[3] << 24);
}

/* ---- Discovery ---------------------------------------------------------- */

/* Lists the attached USB readers; returns how many, and a copy of them in
 * *readers (to be freed), or (size_t)-1 when discovery failed. */
static size_t list_usb_readers(VelReaderDefinition** readers)
{
    VelResult result;
    size_t count = 0;
    size_t i;
    *readers = NULL;
    /* Discovery takes two calls: this one passes no array and obtains the count, and the one below
       fills an array of that size. */
    Vel_DiscoverUsbReaders(&result, NULL, &count);
    if (result.HasException) {
        report(&result, "USB reader discovery");
        return (size_t)-1;
    }
    printf("USB readers attached: %lu\n", (unsigned long)count);
    /* Leaves before the allocation, since calloc with a count of zero may return NULL and would
       then be reported as out of memory. */
    if (count == 0) {
        return 0;
    }
    *readers = calloc(count, sizeof **readers);
    if (*readers == NULL) {
        fprintf(stderr, "error: out of memory\n");
        return (size_t)-1;
    }
    /* count goes in as the size obtained by the first call, and the same variable then bounds the
       listing below. */
    Vel_DiscoverUsbReaders(&result, *readers, &count);
    if (result.HasException) {
        report(&result, "USB reader discovery");
        /* The copy is released here and the pointer reset, so main can call free on it after a
           failure as it does after success. */
        free(*readers);
        *readers = NULL;
        return (size_t)-1;
    }
    for (i = 0; i < count; ++i) {
        VelReaderDefinition const* reader = &(*readers)[i];
        /* An empty bus path or serial number prints as "-", which keeps the columns readable. The
           two values shown here are the ones main compares with its argument. */
        printf("  %04X:%04X  bus path %s  serial number %s  protocol %u\n", reader->DeviceId.VendorId,
               reader->DeviceId.ProductId, reader->DeviceId.UsbPath[0] ? reader->DeviceId.UsbPath : "-",
               reader->DeviceId.SerialNumber[0] ? reader->DeviceId.SerialNumber : "-", reader->ProtocolType);
    }
    return count;
}

/* Tells the user about HID device nodes they may not open: the usual reason
 * why an attached USB reader is not found. */
static int hint_unreadable_hid_nodes(void)
{
    int found = 0;
    int n;
    /* Tries /dev/hidraw0 to /dev/hidraw63 and goes on after a hit, so each blocked node in that
       range gets its own message. */
    for (n = 0; n < 64; ++n) {
        char path[32];
        snprintf(path, sizeof path, "/dev/hidraw%d", n);
        /* The order matters: the node must exist, then the read and write test must fail, and
           errno then belongs to that second access call. A node that fails for another reason than
           EACCES is passed over. */
        if (access(path, F_OK) == 0 && access(path, R_OK | W_OK) != 0 && errno == EACCES) {
            fprintf(stderr, "       permission denied on %s: give your user read and write access to it "
                            "(a udev rule for the reader, or membership in its group)\n",
                    path);
            found = 1;
        }
    }
    return found;
}

/* ---- The reader's own story ---------------------------------------------- */

static int run_reader(VelReaderDefinition const* definition, FILE* simulator)
{
    VelResult result;
    ReaderMetadataStruct metadata;
    VelReaderConfiguration configuration;
    VelExtendedConfiguration extended;
    SupportedCardTypesStruct* card_types;
    ReaderHandle reader;
    uint32_t subscription;
    int status = EXIT_DONE;

    /* A NULL handle is the sign of failure here. There is nothing to close in that case, so both
       returns below leave directly. */
    reader = VelReader_Open(&result, definition, 3);
    if (reader == NULL) {
        report(&result, "opening the reader");
        /* The hint is skipped for serial readers, whose port check_serial_port has already tried
           to open. For others a blocked HID node changes the exit status from EXIT_LIBRARY to
           EXIT_PERMISSION. */
        if (definition->ProtocolType != VEL_PROTOCOL_SERIAL_BINARY && hint_unreadable_hid_nodes()) {
            return EXIT_PERMISSION;
        }
        return EXIT_LIBRARY;
    }
    /* Comes before the queries below, which read the initialised reader. */
    Vel_Init(&result, reader);
    if (result.HasException) {
        /* Reported before Vel_Close, which receives the same record and would otherwise replace
           the message. */
        report(&result, "Vel_Init");
        Vel_Close(&result, reader);
        return EXIT_LIBRARY;
    }

    /* A failure here is reported but does not end the run or change the exit status, because cards
       can still be read without the metadata. */
    Vel_GetMetadataStruct(&result, reader, &metadata, false);
    if (result.HasException) {
        report(&result, "reading the metadata");
    } else {
        printf("Reader\n");
        printf("  %-22s %s\n", "part number", metadata.PartNumberPresent ? metadata.PartNumber : "(not reported)");
        if (metadata.EsnPresent) {
            printf("  %-22s %s\n", "serial number", metadata.Esn);
        }
        print_version("controller firmware", metadata.ControlFirmwareVersion0, metadata.ControlFirmwareVersion0Present);
        print_version("radio firmware", metadata.RadioFirmwareVersion0, metadata.RadioFirmwareVersion0Present);
        if (metadata.BluetoothFirmwareVersionPresent) {
            /* The version is twelve bytes holding three 32-bit little-endian numbers, at offsets
               0, 4 and 8. */
            printf("  %-22s %lu.%lu.%lu\n", "Bluetooth firmware",
                   (unsigned long)little_endian32(metadata.BluetoothFirmwareVersion),
                   (unsigned long)little_endian32(metadata.BluetoothFirmwareVersion + 4),
                   (unsigned long)little_endian32(metadata.BluetoothFirmwareVersion + 8));
        }
        print_version("secure module firmware", metadata.HidSeSamFirmwareVersion,
                      metadata.HidSeSamFirmwareVersionPresent);
        if (metadata.ConfigurationCountPresent) {
            printf("  %-22s %lu\n", "configurations", (unsigned long)metadata.ConfigurationCount);
        }
    }

    /* Init leaves configuration 0 active. */
    memset(&configuration, 0, sizeof configuration);
    memset(&extended, 0, sizeof extended);
    /* A reader that cannot return its configuration is treated as normal: the reason goes to
       standard output as information and the run continues. */
    VelReader_GetReaderConfiguration(&result, reader, 0, &configuration, &extended);
    if (result.HasException) {
        printf("Active configuration: not readable on this reader (%s)\n", result.Message);
    } else {
        printf("Active configuration 0\n");
        printf("  %-22s 0x%04X\n", "card type", (unsigned)configuration.CardType);
        printf("  %-22s %u\n", "expected bit count", configuration.ExpectedBitCount);
        printf("  %-22s %u / %u\n", "FAC / ID digits", configuration.FacDigitCount, configuration.IdDigitCount);
        printf("  %-22s %s\n", "keystroking", configuration.DisableKeystroking ? "off" : "on");
    }

    /* The list is optional output, so a failed allocation skips this section without a message. */
    card_types = malloc(sizeof *card_types);
    if (card_types != NULL) {
        VelReader_GetSupportedCardTypes(&result, reader, card_types);
        if (result.HasException) {
            report(&result, "reading the supported card types");
        } else {
            uint32_t i;
            printf("Supported card types: %lu\n", (unsigned long)card_types->count);
            for (i = 0; i < card_types->count; ++i) {
                printf("  0x%04X  %s\n", (unsigned)card_types->cardTypes[i].code, card_types->cardTypes[i].name);
            }
        }
        free(card_types);
    }

    /* Subscribing comes before any card is presented, as the simulated cards below are waited for
       through on_card. From here on on_card may run at the same time as this function. */
    subscription = VelReader_OnCredentialPresented(&result, reader, on_card, VEL_CARD_DATA_SIZE_1);
    /* Zero stands for no subscription. The reader is already open at this point and has to be
       closed before returning. */
    if (subscription == 0) {
        report(&result, "subscribing to cards");
        Vel_Close(&result, reader);
        return EXIT_LIBRARY;
    }

    /* The presence of the command stream selects the mode: with a simulator a fixed set of cards
       is presented, without one the loop waits for real cards. */
    if (simulator != NULL) {
        static char const* const cards[] = {"C0FFEE 24", "0123456789 40", "5A5A5A5A 26"};
        size_t i;
        printf("Presenting %lu simulated cards\n", (unsigned long)(sizeof cards / sizeof cards[0]));
        fflush(stdout);
        for (i = 0; i < sizeof cards / sizeof cards[0] && !g_stop; ++i) {
            /* The count is taken before the command is sent. Taken afterwards, it could already
               include a quickly delivered card, and the wait would then run to its limit. */
            unsigned const before = cards_seen();
            int waited = 0;
            fprintf(simulator, "card %s\n", cards[i]);
            /* The stream leads to a pipe and is buffered, so without the flush the simulator would
               not receive the command while this thread waits for its effect. */
            fflush(simulator);
            /* Polls every 50 ms up to 10000 ms, which is at most 200 rounds or about ten seconds a
               card. One card is awaited before the next is sent, so a new one does not replace it
               too early. */
            while (cards_seen() == before && waited < 10000 && !g_stop) {
                sleep_ms(50);
                waited += 50;
            }
            if (cards_seen() == before) {
                fprintf(stderr, "error: the simulated card %s was not delivered\n", cards[i]);
                status = EXIT_CARDS_MISSING;
                break;
            }
        }
    } else {
        printf("Waiting for cards; press Ctrl-C to stop\n");
        fflush(stdout);
        /* Cards are printed by on_card meanwhile; this thread has nothing to do but look at the
           stop flag about ten times a second. */
        while (!g_stop) {
            sleep_ms(100);
        }
    }

    /* The subscription is ended while the reader handle is still valid, hence before Vel_Close. A
       failure is recorded in the status, but the reader is closed all the same. */
    VelReader_UnsubscribeCredentialCallback(&result, reader, subscription);
    if (result.HasException) {
        report(&result, "unsubscribing");
        status = EXIT_LIBRARY;
    }
    Vel_Close(&result, reader);
    if (result.HasException) {
        report(&result, "closing the reader");
        status = EXIT_LIBRARY;
    }
    printf("Reader closed; %u card(s) read\n", cards_seen());
    return status;
}

/* Fills a definition by hand, as a serial port does not come from USB discovery. The fields not
   set below stay zero from the memset. */
static void serial_definition(VelReaderDefinition* definition, char const* port)
{
    memset(definition, 0, sizeof *definition);
    definition->ProtocolType = VEL_PROTOCOL_SERIAL_BINARY;
    definition->SerialPortSettings.BaudRate = 115200;
    definition->SerialPortSettings.Parity = VEL_SERIAL_PARITY_NONE;
    definition->SerialPortSettings.FlowControl = VEL_SERIAL_FLOW_CONTROL_NONE;
    definition->SerialPortSettings.DataBits = VEL_SERIAL_DATA_BITS_EIGHT;
    definition->SerialPortSettings.StopBits = VEL_SERIAL_STOP_BITS_ONE;
    definition->SerialPortSettings.ByteSize = 8;
    /* Cut to the field; the caller checked that the name fits. */
    snprintf(definition->SerialPortSettings.PortName, sizeof definition->SerialPortSettings.PortName, "%s", port);
}

/* Checks that the serial device can be opened, with a message that names the
 * reason when it cannot. */
static int check_serial_port(char const* port)
{
    int descriptor;
    /* sizeof does not evaluate its operand, so the null pointer is never followed. The test is >=
       because the terminating zero needs a byte of the field too. */
    if (strlen(port) >= sizeof(((VelSerialPortSettings*)NULL)->PortName)) {
        fprintf(stderr, "error: the serial port name %s is too long\n", port);
        return EXIT_USAGE;
    }
    /* O_NOCTTY keeps the device from becoming the controlling terminal, and O_NONBLOCK keeps open
       from waiting for a carrier signal. */
    descriptor = open(port, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (descriptor >= 0) {
        /* The descriptor was a probe; run_reader later has the library open the port by its name. */
        close(descriptor);
        return EXIT_DONE;
    }
    if (errno == EACCES || errno == EPERM) {
        fprintf(stderr, "error: permission denied on %s: add your user to the group that owns it "
                        "(often 'dialout') and log in again\n",
                port);
        return EXIT_PERMISSION;
    }
    fprintf(stderr, "error: cannot open %s: %s\n", port, strerror(errno));
    return EXIT_NO_READER;
}

/* ---- The simulated reader ----------------------------------------------- */

static int run_simulated(void)
{
    /* The environment variable overrides the path fixed at build time; unset or empty, it falls
       back to that path. */
    char const* simulator_path = getenv("VELMORA_SIMULATOR");
    int to_simulator[2];
    int from_simulator[2];
    pid_t child;
    FILE* commands;
    FILE* replies;
    char line[512];
    VelReaderDefinition definition;
    int status;
    int child_status = 0;

    if (simulator_path == NULL || simulator_path[0] == '\0') {
        simulator_path = VELMORA_SIMULATOR_PATH;
    }
    /* In each pair index 0 is the reading end and index 1 the writing end. One pipe carries
       commands to the simulator, the other its replies. */
    if (pipe(to_simulator) != 0 || pipe(from_simulator) != 0) {
        fprintf(stderr, "error: cannot start the simulated reader: %s\n", strerror(errno));
        return EXIT_SIMULATOR;
    }
    child = fork();
    if (child < 0) {
        fprintf(stderr, "error: cannot start the simulated reader: %s\n", strerror(errno));
        return EXIT_SIMULATOR;
    }
    if (child == 0) {
        /* The pipes become the child's standard input and output. The four original descriptors
           are then closed; a writing end of the command pipe left open in the child would keep it
           from ever seeing the end of its input. */
        dup2(to_simulator[0], STDIN_FILENO);
        dup2(from_simulator[1], STDOUT_FILENO);
        close(to_simulator[0]);
        close(to_simulator[1]);
        close(from_simulator[0]);
        close(from_simulator[1]);
        execl(simulator_path, simulator_path, (char*)NULL);
        /* Reached only when execl fails. The message uses standard error, because standard output
           now leads to the parent, which expects the PORT line there. */
        fprintf(stderr, "error: cannot run %s: %s\n", simulator_path, strerror(errno));
        /* _exit skips the stdio cleanup, so text buffered before the fork is not written a second
           time, here into the reply pipe. */
        _exit(127);
    }
    /* The parent gives up the child's ends. If it kept the writing end of the reply pipe, fgets
       below could wait for ever on a simulator that had already ended. */
    close(to_simulator[0]);
    close(from_simulator[1]);
    commands = fdopen(to_simulator[1], "w");
    replies = fdopen(from_simulator[0], "r");
    /* Waits for the simulator's first line, which says that its terminal is ready. End of input
       instead of a line means that it did not start. */
    if (commands == NULL || replies == NULL || fgets(line, sizeof line, replies) == NULL ||
        strncmp(line, "PORT ", 5) != 0) {
        fprintf(stderr, "error: the simulated reader (%s) did not start\n", simulator_path);
        /* Closing the command stream ends the simulator's input, so that the waitpid below can
           return. */
        if (commands != NULL) {
            fclose(commands);
        }
        waitpid(child, &child_status, 0);
        return EXIT_SIMULATOR;
    }
    /* Cuts the line end, so that with "PORT /dev/pts/3" the text from offset 5 is the bare path
       /dev/pts/3. */
    line[strcspn(line, "\r\n")] = '\0';
    /* Whatever the reason, an unusable simulated port counts as a simulator failure, not as a
       missing reader or a permission problem of the user's. */
    if (check_serial_port(line + 5) != EXIT_DONE) {
        fclose(commands);
        fclose(replies);
        waitpid(child, &child_status, 0);
        return EXIT_SIMULATOR;
    }
    printf("Simulated SerialBinary reader on %s\n", line + 5);

    serial_definition(&definition, line + 5);
    status = run_reader(&definition, commands);

    fclose(commands); /* the simulator ends at the end of its input */
    fclose(replies);
    waitpid(child, &child_status, 0);
    return status;
}

/* Installs the signal handlers, lists the USB readers, then chooses the reader: no argument starts
   the simulator, a /dev/ path is a serial port, and anything else is looked up in the list. The
   list is printed in all three cases. */
int main(int argc, char** argv)
{
    VelLibraryInfoRecord const info = Vel_BuildLibraryInfo();
    VelReaderDefinition* attached = NULL;
    size_t attached_count;
    struct sigaction action;
    int status;

    memset(&action, 0, sizeof action);
    action.sa_handler = on_signal;
    sigaction(SIGINT, &action, NULL);
    sigaction(SIGTERM, &action, NULL);

    if (argc > 2) {
        fprintf(stderr, "usage: %s [serial port | USB bus path | USB serial number]\n", argv[0]);
        return EXIT_USAGE;
    }
    printf("%s %s\n", info.LibraryName, info.Version);

    /* A failed discovery does not stop the program here, since the simulated and the serial reader
       do not need the list. */
    attached_count = list_usb_readers(&attached);

    if (argc == 1) {
        status = run_simulated();
    } else if (strncmp(argv[1], "/dev/", 5) == 0) {
        VelReaderDefinition definition;
        status = check_serial_port(argv[1]);
        if (status == EXIT_DONE) {
            serial_definition(&definition, argv[1]);
            status = run_reader(&definition, NULL);
        }
    } else {
        size_t i;
        VelReaderDefinition const* match = NULL;
        /* The failure value (size_t)-1 is the largest size_t, so without the first test the loop
           would run over a list that is NULL. */
        for (i = 0; attached_count != (size_t)-1 && i < attached_count; ++i) {
            if (strcmp(attached[i].DeviceId.UsbPath, argv[1]) == 0 ||
                strcmp(attached[i].DeviceId.SerialNumber, argv[1]) == 0) {
                /* Points into the attached list, which therefore has to live until run_reader has
                   returned. */
                match = &attached[i];
                break;
            }
        }
        if (match == NULL) {
            fprintf(stderr, "error: no attached USB reader has the bus path or serial number '%s'\n", argv[1]);
            status = hint_unreadable_hid_nodes() ? EXIT_PERMISSION : EXIT_NO_READER;
        } else {
            status = run_reader(match, NULL);
        }
    }
    free(attached);
    return status;
}
