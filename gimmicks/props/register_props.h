#pragma once

// Registers the prop kit's components (namespace vesolo_mi) as "vesolo_mi.<Name>".
void RegisterPropsTypes();
