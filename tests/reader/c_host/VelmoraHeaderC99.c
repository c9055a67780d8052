/* The public C header compiles as strict C99 (no static assertions there):
 * every record and function declaration of the C interface. */
#include "Velmora.h"

size_t VelmoraHeaderC99RecordSizes(void);

size_t VelmoraHeaderC99RecordSizes(void)
{
    return sizeof(VelResult) + sizeof(VelReaderDefinition) + sizeof(SupportedCardTypesStruct);
}
