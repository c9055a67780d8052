/* Compiled as C11: the public metadata header must stay plain C, and its
 * layout checks run in the C compiler too. */
#include "ReaderMetadataStruct.h"

size_t VelReaderMetadataStructSizeForC(void);

size_t VelReaderMetadataStructSizeForC(void)
{
    return sizeof(ReaderMetadataStruct);
}
